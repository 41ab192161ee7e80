#include "hidraw/node_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvex::hid {

std::unique_ptr<NodeReader> NodeReader::Open(const std::string& path, std::string& error) {
    const int node = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (node < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error = std::string("eventfd: ") + std::strerror(errno);
        ::close(node);
        return nullptr;
    }
    return std::unique_ptr<NodeReader>(new NodeReader(node, wake));
}

NodeReader::~NodeReader() {
    ::close(m_node);
    ::close(m_wake);
}

NodeReader::Outcome NodeReader::Read(std::span<std::uint8_t> buf, int timeoutMs) {
    // Race-free without a lock: an Interrupt that comes after this check has
    // written, or will write, the eventfd, and the eventfd stays readable
    // until Resume drains it, so the poll below returns at once or as soon
    // as the write lands. The flag also lets an interrupt win over a report
    // that is ready at the same moment.
    if (m_interrupted.load(std::memory_order_acquire)) return {Result::Interrupted, 0};
    pollfd fds[2] = {{m_node, POLLIN, 0}, {m_wake, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0) return {errno == EINTR ? Result::Timeout : Result::Error, 0};
    if (fds[1].revents != 0 || m_interrupted.load(std::memory_order_acquire)) {
        return {Result::Interrupted, 0};
    }
    if (ready == 0) return {Result::Timeout, 0};
    // A removed hidraw node polls as hang-up and error, whatever it still
    // holds; nothing more will come from it.
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return {Result::Gone, 0};
    const ssize_t n = ::read(m_node, buf.data(), buf.size());
    if (n > 0) return {Result::Report, static_cast<std::size_t>(n)};
    if (n == 0) return {Result::Error, 0};  // no report is empty; never spin on it
    switch (errno) {
        case EAGAIN:
        case EINTR:
            return {Result::Timeout, 0};
        case ENODEV:
        case EIO:
            return {Result::Gone, 0};
        default:
            return {Result::Error, 0};
    }
}

void NodeReader::Interrupt() {
    m_interrupted.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    // Cannot fail short of a counter near 2^64; the flag holds regardless.
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
}

void NodeReader::Resume() {
    // Flag first, then drain: an Interrupt overlapping this call ends either
    // undone, as if it came before, or still in force through the flag or
    // the eventfd; never half-done.
    m_interrupted.store(false, std::memory_order_release);
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
}

}  // namespace korvex::hid
