// The host contract's tables hold what the code does: the variables it reads, the statuses it
// ends with, what each unit of work costs; and the manual page takes its tables from it alone.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/environment/environment.h"
#include "hosts/environment/player_folder.h"
#include "shell/platform/exit_status.h"
#include "shell/platform/machine.h"
#include "tests/support/file_contents.h"

namespace zoomling::testing {
namespace {

// The rows of the table whose header row is given, each split into its cells.
std::vector<std::vector<std::string>> TableRows(const std::string& document, const std::string& header_row) {
  std::istringstream lines(document);
  std::string line;
  while (std::getline(lines, line) && line != header_row) {
  }
  std::vector<std::vector<std::string>> rows;
  std::getline(lines, line);  // |---|
  while (std::getline(lines, line) && line.starts_with("| ")) {
    std::vector<std::string> cells;
    std::size_t start = 2;
    for (std::size_t end; (end = line.find(" | ", start)) != std::string::npos; start = end + 3) {
      cells.push_back(line.substr(start, end - start));
    }
    cells.push_back(line.substr(start, line.size() - 2 - start));
    rows.push_back(cells);
  }
  return rows;
}

std::string Contract() { return ReadWholeFile(ZOOMLING_HOST_CONTRACT); }

TEST(ContractTables, TheEnvironmentTableNamesEveryVariableTheHostsRead) {
  std::set<std::string> read;
  const auto recording = [&](const char* name) -> const char* {
    read.insert(name);
    return nullptr;
  };
  ReadHostEnvironment(recording);
  try {
    FindPlayerFolder(recording);
  } catch (const std::exception&) {
    // With neither variable set there is no folder; what was asked for is what counts here.
  }

  std::set<std::string> documented;
  for (const auto& row : TableRows(Contract(), "| variable | what it sets |")) {
    ASSERT_GE(row[0].size(), 2u);
    documented.insert(row[0].substr(1, row[0].size() - 2));
  }
  EXPECT_EQ(documented, read);
}

TEST(ContractTables, TheExitStatusTableHasEveryStatusTheRunEndsWith) {
  std::set<int> documented;
  for (const auto& row : TableRows(Contract(), "| status | when |")) documented.insert(std::stoi(row[0]));
  EXPECT_EQ(documented, std::set<int>(kExitStatuses.begin(), kExitStatuses.end()));
}

// The manual page's source holds no table of its own: the build fills both in from the contract.
TEST(ContractTables, TheManualPageTakesItsTablesFromTheContract) {
  const std::string page = ReadWholeFile(std::filesystem::path(ZOOMLING_SOURCE_DIR) / "package/zoomer.6.in");
  for (const char* section :
       {".SH ENVIRONMENT\n@ZOOMLING_MAN_ENVIRONMENT@\n.SH ", ".SH EXIT STATUS\n@ZOOMLING_MAN_EXIT_STATUS@\n.SH "}) {
    EXPECT_NE(page.find(section), std::string::npos) << "package/zoomer.6.in lacks, as it is, " << section;
  }
  const std::string built = ReadWholeFile(ZOOMLING_BUILT_MANUAL_PAGE);
  for (const auto& row : TableRows(Contract(), "| variable | what it sets |")) {
    EXPECT_NE(built.find(".B " + row[0].substr(1, row[0].size() - 2) + "\n"), std::string::npos) << row[0];
  }
}

// Each figure of the cost table is what machine.cpp charges, to the figure's last digit.
TEST(ContractTables, TheCostTableShowsWhatEachMachineCharges) {
  struct Row {
    const char* starts;
    std::vector<Cost> costs;
  };
  const Row rows[] = {
      {"a drawing call", {Cost::kGraphicsCall}},
      {"a pixel set", {Cost::kPixel}},
      {"a byte written", {Cost::kFillByte}},
      {"a pixel read", {Cost::kFloodRead}},
      {"a palette entry", {Cost::kPaletteLoad}},
      {"a mode set", {Cost::kModeSet}},
      {"a character written", {Cost::kCharacter}},
      {"a text row moved", {Cost::kRowScroll}},
      {"a BIOS keyboard", {Cost::kBiosCall}},
      {"a speaker port", {Cost::kPortWrite}},
      {"a statement of real arithmetic", {Cost::kRealAdd}},
      {"multiply", {Cost::kRealMultiply}},
      {"divide", {Cost::kRealDivide}},
      {"square root", {Cost::kRealRoot}},
      {"compare", {Cost::kRealCompare}},
      {"conversion between a real", {Cost::kRealConversion}},
  };
  const Machine machines[] = {Machine::k286, Machine::k386, Machine::k486, Machine::kPentium};
  const auto table = TableRows(Contract(), "| unit of work | 286 | 386 | 486 | pentium |");
  ASSERT_EQ(table.size(), std::size(rows));
  for (std::size_t r = 0; r < table.size(); ++r) {
    ASSERT_TRUE(table[r][0].starts_with(rows[r].starts)) << table[r][0];
    for (std::size_t m = 0; m < std::size(machines); ++m) {
      const std::string& cell = table[r][m + 1];
      // "14, 17, 25, 23 µs" or "1.2 ms": the figures, then their unit.
      const std::size_t unit_at = cell.rfind(' ');
      ASSERT_NE(unit_at, std::string::npos) << cell;
      const std::string unit = cell.substr(unit_at + 1);
      ASSERT_TRUE(unit == "µs" || unit == "ms") << cell;
      std::vector<std::pair<double, double>> shown;  // the figure, half its last digit
      std::istringstream figures(cell.substr(0, unit_at));
      for (std::string figure; std::getline(figures, figure, ',');) {
        figure.erase(0, figure.find_first_not_of(' '));
        const std::size_t point = figure.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(figure.size() - point - 1);
        shown.emplace_back(std::stod(figure), 0.5 * std::pow(10.0, -decimals));
      }
      ASSERT_EQ(shown.size(), rows[r].costs.size()) << cell;
      const double ns_per_unit = unit == "ms" ? 1e6 : 1e3;
      for (std::size_t c = 0; c < shown.size(); ++c) {
        const double charged = static_cast<double>(CostsOf(machines[m])[static_cast<std::size_t>(rows[r].costs[c])]);
        EXPECT_NEAR(charged / ns_per_unit, shown[c].first, shown[c].second + 1e-9)
            << rows[r].starts << " on the " << MachineName(machines[m]) << ": " << cell;
      }
    }
  }
}

}  // namespace
}  // namespace zoomling::testing
