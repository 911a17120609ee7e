// A descriptor's owner closes it exactly once, wherever it has been moved.
#include "base/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace zoomling {
namespace {

bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

// Both ends of a fresh pipe, each owned.
std::array<FileDescriptor, 2> Pipe(std::array<int, 2>& ends) {
  EXPECT_EQ(pipe(ends.data()), 0);
  return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

TEST(FileDescriptorTest, TheLastOwnerClosesItOnce) {
  std::array<int, 2> ends{};
  std::array<FileDescriptor, 2> owners = Pipe(ends);
  {
    FileDescriptor moved(std::move(owners[0]));
    EXPECT_FALSE(owners[0].open());
    EXPECT_EQ(moved.get(), ends[0]);
    owners[0] = FileDescriptor();  // the moved-from owner holds nothing to close
    EXPECT_TRUE(IsOpen(ends[0]));
  }
  EXPECT_FALSE(IsOpen(ends[0]));
  EXPECT_TRUE(IsOpen(ends[1]));
}

TEST(FileDescriptorTest, TakingAnotherClosesTheOneHeld) {
  std::array<int, 2> ends{};
  std::array<FileDescriptor, 2> owners = Pipe(ends);
  owners[0] = std::move(owners[1]);
  EXPECT_FALSE(IsOpen(ends[0]));
  EXPECT_TRUE(IsOpen(ends[1]));
  EXPECT_EQ(owners[0].get(), ends[1]);
  EXPECT_FALSE(owners[1].open());
}

}  // namespace
}  // namespace zoomling
