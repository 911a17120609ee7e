// The entry point of a program that holds the unit tests of several files: --test_file=title_test
// runs only the tests written in tests/title_test.cpp, so that each file is a ctest test of its
// own; without it every test runs. A --gtest_filter given as well narrows the file's tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kTestFileOption = "--test_file=";

struct TestsByFile {
  std::vector<std::string> in_file;
  std::vector<std::string> elsewhere;
  std::string named_twice;  // a test's full name that two files both give, or ""
};

TestsByFile SortTests(const std::string& file_stem) {
  TestsByFile tests;
  std::map<std::string, std::string> file_of_name;
  const ::testing::UnitTest& unit_test = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit_test.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit_test.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(t);
      const std::string name = std::string(suite.name()) + "." + test.name();
      const std::string file = test.file();
      const auto [at, added] = file_of_name.emplace(name, file);
      if (!added && at->second != file) tests.named_twice = name;
      (std::filesystem::path(file).stem() == file_stem ? tests.in_file : tests.elsewhere).push_back(name);
    }
  }
  return tests;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string file_stem;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with(kTestFileOption)) {
      std::cerr << argv[0] << ": unknown option " << argument << " (--test_file=NAME, or GoogleTest's own)\n";
      return 2;
    }
    file_stem = argument.substr(kTestFileOption.size());
  }
  if (!file_stem.empty()) {
    const TestsByFile tests = SortTests(file_stem);
    if (tests.in_file.empty()) {
      std::cerr << argv[0] << ": no test is written in " << file_stem << ".cpp here\n";
      return 2;
    }
    if (!tests.named_twice.empty()) {
      std::cerr << argv[0] << ": two files name a test " << tests.named_twice
                << "; a file's tests cannot be told apart\n";
      return 2;
    }
    // The file's tests by name; with a filter given as well, the other files' tests are left out
    // by name instead, so that the filter still applies.
    std::string filter = GTEST_FLAG_GET(filter);
    const std::vector<std::string>* names = &tests.in_file;
    std::string_view separator;
    if (filter == "*") {
      filter.clear();
    } else {
      names = &tests.elsewhere;
      separator = filter.find('-') == std::string::npos ? "-" : ":";
    }
    for (const std::string& name : *names) {
      filter += separator;
      filter += name;
      separator = ":";
    }
    GTEST_FLAG_SET(filter, filter);
  }
  return RUN_ALL_TESTS();
}
