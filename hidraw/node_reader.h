#pragma once
// Input reports read straight from a hidraw node, in a wait that another
// thread can end. hidapi's read gives no way to wake a waiting call, so its
// reader would have to come back every few ms to look for a stop request;
// this one sleeps in poll() on the node and an eventfd until a report comes,
// the device goes, the time-out passes or Interrupt writes the eventfd.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace korvex::hid {

class NodeReader {
public:
    enum class Result {
        Report,       // bytes of one report (truncated to the buffer, as the kernel does)
        Timeout,      // nothing within the time-out
        Interrupted,  // Interrupt ran and Resume has not yet
        Gone,         // the node was removed (hang-up, or ENODEV/EIO)
        Error,        // any other failure
    };
    struct Outcome {
        Result result = Result::Error;
        std::size_t bytes = 0;
    };

    // Opens path read-only and non-blocking, and the eventfd. Null on
    // failure, with the reason in error.
    static std::unique_ptr<NodeReader> Open(const std::string& path, std::string& error);
    ~NodeReader();
    NodeReader(const NodeReader&) = delete;
    NodeReader& operator=(const NodeReader&) = delete;

    // One thread at a time. One read() of the node: hidraw hands over one
    // report per read. timeoutMs < 0 waits without time-out.
    Outcome Read(std::span<std::uint8_t> buf, int timeoutMs);
    // Any thread. From now on Read returns Interrupted without waiting, the
    // Read waiting at this moment included, until Resume.
    void Interrupt();
    // Only while no thread is inside Read.
    void Resume();

private:
    NodeReader(int node, int wake) : m_node(node), m_wake(wake) {}

    int m_node;
    int m_wake;  // eventfd: readable from Interrupt until Resume drains it
    std::atomic<bool> m_interrupted{false};
};

}  // namespace korvex::hid
