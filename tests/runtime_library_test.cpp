// The one loader of shared libraries at run time: what it reports for a missing library or
// function, and an owner that moves without closing twice. zlib, which every test program has
// loaded already (libpng needs it), stands for any library.
#include "base/runtime_library.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <utility>

namespace zoomling {
namespace {

constexpr char kZlib[] = "libz.so.1";
constexpr char kMissingLibrary[] = "libzoomling-no-such-library.so.0";

TEST(RuntimeLibraryTest, SaysWhatIsMissing) {
  struct Case {
    const char* file_name;
    RuntimeLibrary::Opening opening;
    const char* function_name;
    // A library can be opened and still not usable: the third case finds zlib but not the function
    // asked for.
    bool opened;
    bool usable;
    // Only a part of the message is compared, as the words around a missing library's name come
    // from the system's loader. An empty part demands an empty error.
    std::string error_part;
  };
  const Case cases[] = {
      {kZlib, RuntimeLibrary::Opening::kLoad, "zlibVersion", true, true, ""},
      {kZlib, RuntimeLibrary::Opening::kIfLoadedAlready, "zlibVersion", true, true, ""},
      {kZlib, RuntimeLibrary::Opening::kLoad, "zoomling_no_such_function", true, false,
       "libz.so.1 has no zoomling_no_such_function"},
      {kMissingLibrary, RuntimeLibrary::Opening::kLoad, "zlibVersion", false, false, kMissingLibrary},
      {kMissingLibrary, RuntimeLibrary::Opening::kIfLoadedAlready, "zlibVersion", false, false, kMissingLibrary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file_name) + " " + c.function_name);
    RuntimeLibrary library(c.file_name, c.opening);
    const char* (*function)() = nullptr;
    // Find is also called on a library that did not open; it must leave the pointer null and the
    // error must still name the library.
    library.Find(c.function_name, function);
    EXPECT_EQ(library.opened(), c.opened);
    EXPECT_EQ(library.usable(), c.usable);
    EXPECT_EQ(function != nullptr, c.usable);
    if (c.error_part.empty()) {
      EXPECT_EQ(library.error(), "");
    } else {
      EXPECT_NE(library.error().find(c.error_part), std::string::npos) << library.error();
    }
  }
}

struct ZlibFunctions {
  // decltype takes the signature from zlib's header, so the pointer's type follows the real
  // function.
  decltype(&::zlibVersion) zlibVersion = nullptr;
  decltype(&::zlibVersion) missing = nullptr;
};

void FindAll(RuntimeLibrary& library, ZlibFunctions& functions) { library.Find("zlibVersion", functions.zlibVersion); }

void FindOneMissing(RuntimeLibrary& library, ZlibFunctions& functions) {
  // One function is found before the other is missed, so the table is partly filled when it must
  // be withheld.
  FindAll(library, functions);
  library.Find("zoomling_no_such_function", functions.missing);
}

TEST(RuntimeLibraryTest, ATableIsWholeOrNothing) {
  const RuntimeFunctions<ZlibFunctions> whole(kZlib, FindAll);
  ASSERT_NE(whole.functions(), nullptr) << whole.error();
  // The function found at run time and the one linked in must report the same version.
  EXPECT_STREQ(whole.functions()->zlibVersion(), zlibVersion());

  const RuntimeFunctions<ZlibFunctions> short_of_one(kZlib, FindOneMissing);
  EXPECT_EQ(short_of_one.functions(), nullptr);
  EXPECT_EQ(short_of_one.error(), "libz.so.1 has no zoomling_no_such_function");
}

TEST(RuntimeLibraryTest, AMovedLibraryStaysOpenInItsNewOwner) {
  RuntimeLibrary first(kZlib);
  RuntimeLibrary second;
  EXPECT_FALSE(second.opened());
  second = std::move(first);
  // An owner that was moved from reads as not opened, for assignment here and for construction
  // below, so just one owner is left to close the library.
  EXPECT_FALSE(first.opened());
  RuntimeLibrary third(std::move(second));
  EXPECT_FALSE(second.opened());
  const char* (*version)() = nullptr;
  third.Find("zlibVersion", version);
  // Asserted before the call, since version stays null when the lookup fails.
  ASSERT_TRUE(third.usable()) << third.error();
  EXPECT_STREQ(version(), zlibVersion());
}

}  // namespace
}  // namespace zoomling
