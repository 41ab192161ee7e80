#pragma once
// A device whose waiting Read a stop request can end. The reader thread of
// such a device waits in Read for as long as the device is silent instead of
// coming back every few ms to look at its stop signal: the stop interrupts
// the wait. Devices without it keep the short read time-out.
namespace korvex {

class ReadInterrupt {
public:
    // Any thread. From now on Read returns Timeout without waiting, the Read
    // waiting at this moment included, until ResumeReads.
    virtual void InterruptReads() = 0;
    // Only while no thread is inside Read: reads wait for reports again.
    virtual void ResumeReads() = 0;

protected:
    ~ReadInterrupt() = default;
};

}  // namespace korvex
