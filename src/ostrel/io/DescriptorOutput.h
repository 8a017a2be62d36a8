#pragma once

#include <streambuf>
#include <string>

namespace ostrel {

// The engine's standard output on POSIX systems: a stream buffer that collects what is written
// and, at each flush, writes all of it to its file descriptor with Descriptor::writeAll, so
// that a non-blocking or interrupted output loses no line and never sends half of one. A write
// error (a closed pipe) loses what was collected and fails the flush, as it would fail on the C
// library's stream. POSIX systems only, as Descriptor.
class DescriptorOutput final : public std::streambuf {
  public:
    explicit DescriptorOutput(int fd) : fd(fd) {}

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    int fd;
    std::string pending;
};

}  // namespace ostrel
