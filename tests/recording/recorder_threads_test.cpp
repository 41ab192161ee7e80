// The recorder between the link's two threads: every report of both, whole
// and in order, with the threads racing; the size limit; the file outliving
// the host; a stop request still reaching the wrapped device.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "link/read_interrupt.h"
#include "recording/recording_host.h"
#include "tests/recording/hid_recorder_grammar.h"
#include "tests/support/temp_folder.h"

namespace korvex::recording {
namespace {

// Reads in binary mode, so the length of the result is the file's size in bytes, which the limit
// test compares with its limit. An empty file gives "".
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts its reports in bytes 1-2 so that a lost, doubled or torn line shows.
class CountingDevice : public HidDevice {
public:
    std::size_t InputReportLength() const override { return 12; }
    std::size_t OutputReportLength() const override { return 12; }
    HidIo Read(std::span<std::uint8_t> buf, int) override {
        // One counter step per call, low byte first: read 258 (0x102) puts 2 in byte 1 and 1 in
        // byte 2. The numbers repeat after 65,536 reads, so a test that checks them in order must
        // stay below that.
        const unsigned n = m_reads++;
        // Callers pass uninitialised stack buffers; clearing them makes every recorded byte
        // predictable.
        std::fill(buf.begin(), buf.end(), std::uint8_t{0});
        buf[0] = 1;
        buf[1] = static_cast<std::uint8_t>(n & 0xFF);
        buf[2] = static_cast<std::uint8_t>(n >> 8);
        return {HidStatus::Ok, 12};
    }
    HidIo Write(std::span<const std::uint8_t> report) override {
        ++m_writes;
        return {HidStatus::Ok, report.size()};
    }
    std::atomic<unsigned> m_reads{0}, m_writes{0};
};

class InterruptibleDevice final : public CountingDevice, public ReadInterrupt {
public:
    // Only counts the call. Reads here return at once, so an interrupt neither shortens nor fails
    // one.
    void InterruptReads() override { ++interrupts; }
    void ResumeReads() override { ++resumes; }
    std::atomic<int> interrupts{0}, resumes{0};
};

// A host with one device of the kind asked for, kept for inspection.
class OneDeviceHost final : public HidHost {
public:
    explicit OneDeviceHost(bool withInterrupt) : m_interruptible(withInterrupt) {}
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override {
        return {{"/dev/hidraw-test", 0x3A5E, 0xC17B}};
    }
    HidOpenResult Open(const std::string&) override {
        HidOpenResult r;
        if (m_interruptible) {
            auto d = std::make_unique<InterruptibleDevice>();
            // Taken before the move, because the opened device belongs to the caller. The pointer
            // is valid only until that device is destroyed, and stays null for the plain kind.
            interruptible = d.get();
            r.device = std::move(d);
        } else {
            r.device = std::make_unique<CountingDevice>();
        }
        return r;
    }
    InterruptibleDevice* interruptible = nullptr;

private:
    bool m_interruptible;
};

// Builds the identity under a simulated path, then puts the enumerated path back, so the parsed
// recording must name the path that was opened.
DeviceIdentity FixedIdentity(const HidDeviceInfo& info, std::size_t in, std::size_t out) {
    DeviceIdentity id = DefaultIdentity({"sim:x", info.vendorId, info.productId}, in, out);
    id.path = info.path;
    return id;
}

// Member order matters: members are destroyed in reverse, so the host and the sink go before the
// counters their callbacks reach through this, and the folder goes last.
struct Recorder {
    explicit Recorder(std::size_t limit, bool interruptible = false) : inner(interruptible) {
        std::string error;
        // The clock is a counter giving 1, 2, 3 and so on, so time stamps do not depend on the
        // machine's speed. It is atomic, as is the notice count, because reports come from two
        // threads.
        sink =
            RecordingSink::Create((folder / "link.rec").string(), limit, [this] { return ++ticks; },
                                  [this](const std::string&) { ++notices; }, error);
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot
        // be used in a constructor.
        EXPECT_TRUE(sink) << error;
        host = std::make_unique<RecordingHost>(inner, sink, &FixedIdentity);
        // Open is given only a path, while the identity also needs the vendor and product ids,
        // which come from enumeration. The returned list itself is not needed.
        host->Enumerate(0, 0);
    }
    // Some tests call this while the sink is still open, so they rely on written lines having
    // reached the file by then.
    std::string File() const { return Slurp(folder / "link.rec"); }

    testing::TempFolder folder;
    OneDeviceHost inner;
    std::atomic<std::uint64_t> ticks{0};
    std::atomic<int> notices{0};
    std::shared_ptr<RecordingSink> sink;
    std::unique_ptr<RecordingHost> host;
};

// Reader and writer at the same time, as the link runs them.
void RunBothThreads(HidDevice& device, int reads, int writes) {
    // A failed ASSERT in either lambda ends only that thread's loop; the joins and the caller's
    // checks still run.
    std::thread reader([&] {
        std::uint8_t buf[12];
        for (int i = 0; i < reads; ++i) ASSERT_EQ(device.Read(buf, 0).status, HidStatus::Ok);
    });
    std::thread writer([&] {
        for (int i = 0; i < writes; ++i) {
            // Output reports carry their number in bytes 2-3, one byte further on than input
            // reports: write 258 ends up as 1, 4, 2, 1.
            const std::uint8_t report[12] = {1, 4, static_cast<std::uint8_t>(i & 0xFF),
                                             static_cast<std::uint8_t>(i >> 8)};
            ASSERT_EQ(device.Write(report).status, HidStatus::Ok);
        }
    });
    reader.join();
    writer.join();
}

TEST(RecorderThreads, EveryReportOfBothThreadsIsRecordedWholeAndInOrder) {
    constexpr int kReads = 3000, kWrites = 2000;
    Recorder r(kDefaultLimitBytes);
    {
        HidOpenResult opened = r.host->Open("/dev/hidraw-test");
        ASSERT_TRUE(opened.device);
        RunBothThreads(*opened.device, kReads, kWrites);
    }
    const std::string text = r.File();
    EXPECT_EQ(testing::HidRecorderFileFault(text), "");
    Recording rec;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(text, rec, error)) << error.line << ": " << error.message;
    ASSERT_EQ(rec.links.size(), 1u);
    EXPECT_EQ(rec.links[0].identity.path, "/dev/hidraw-test");
    EXPECT_EQ(rec.links[0].identity.vendorId, 0x3A5E);
    int in = 0, out = 0;
    for (const auto& report : rec.links[0].reports) {
        ASSERT_EQ(report.bytes.size(), 12u);
        const int n = report.bytes[2] | report.bytes[3] << 8;
        // Each direction has its own count, because how the two threads interleave is not fixed.
        // One lost or doubled report shifts every later number of its direction.
        const int count = report.output ? out++ : in++;
        EXPECT_EQ(report.output ? n : (report.bytes[1] | report.bytes[2] << 8), count)
            << "line " << report.line;
    }
    // The totals catch reports missing at the end, which the running comparison cannot see.
    EXPECT_EQ(in, kReads);
    EXPECT_EQ(out, kWrites);
    EXPECT_EQ(r.notices.load(), 0);
}

TEST(RecorderThreads, AtTheLimitItSaysSoOnceAndTheLinkGoesOn) {
    // An event line with 12 bytes takes at least 51 characters, so 500 reads would need over
    // 25,000 and the limit is met well before the threads finish.
    constexpr std::size_t kLimit = 4000;
    Recorder r(kLimit);
    HidOpenResult opened = r.host->Open("/dev/hidraw-test");
    ASSERT_TRUE(opened.device);
    RunBothThreads(*opened.device, 500, 500);
    // Past the limit the reports still flow; only the file stops.
    std::uint8_t buf[12];
    EXPECT_EQ(opened.device->Read(buf, 0).status, HidStatus::Ok);
    EXPECT_EQ(r.inner.interruptible, nullptr);

    const std::string text = r.File();
    // The closing line about the limit counts towards the limit too.
    EXPECT_LE(text.size(), kLimit);
    EXPECT_EQ(r.notices.load(), 1);
    EXPECT_TRUE(r.sink->Stopped());
    // Starts before the final newline, so it finds the one ahead of the last line: in "a\nb\n" the
    // search begins at index 2 and stops at 1. The text looked for next must therefore be in the
    // last line.
    const std::size_t last = text.rfind('\n', text.size() - 2);
    EXPECT_NE(text.find("size limit", last), std::string::npos) << text.substr(last);
    Recording rec;
    RecordingError error;
    EXPECT_TRUE(ParseRecording(text, rec, error)) << error.line << ": " << error.message;
    EXPECT_EQ(testing::HidRecorderFileFault(text), "");
}

TEST(RecorderThreads, TheFileLastsAsLongAsAnOpenDeviceAndStopsStillReachIt) {
    auto r = std::make_unique<Recorder>(kDefaultLimitBytes, true);
    HidOpenResult opened = r->host->Open("/dev/hidraw-test");
    ASSERT_TRUE(opened.device);
    InterruptibleDevice* inner = r->inner.interruptible;
    ASSERT_NE(inner, nullptr);
    // The link's threads find the wrapped device's interrupt through the
    // recorder, or the reader would wait out its long time-out on a stop.
    auto* interrupt = dynamic_cast<ReadInterrupt*>(opened.device.get());
    ASSERT_NE(interrupt, nullptr);
    std::thread reader([&] {
        std::uint8_t buf[12];
        for (int i = 0; i < 200; ++i) opened.device->Read(buf, 0);
    });
    interrupt->InterruptReads();
    reader.join();
    interrupt->ResumeReads();
    EXPECT_EQ(inner->interrupts.load(), 1);
    EXPECT_EQ(inner->resumes.load(), 1);

    // The host and the program's own handle go first, the device last.
    const auto path = r->folder / "link.rec";
    // A weak pointer watches the sink without keeping it alive, so the checks below show who still
    // holds it.
    std::weak_ptr<RecordingSink> sink = r->sink;
    r->host.reset();
    r->sink.reset();
    std::uint8_t buf[12];
    // This read must still be recorded: with the 200 from the thread it makes the 201 expected at
    // the end.
    ASSERT_EQ(opened.device->Read(buf, 0).status, HidStatus::Ok);
    EXPECT_FALSE(sink.expired());
    opened.device.reset();
    EXPECT_TRUE(sink.expired());
    Recording rec;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(Slurp(path), rec, error)) << error.line << ": " << error.message;
    EXPECT_EQ(rec.links[0].reports.size(), 201u);
}

// A second recorder of a file one is still writing (another korvex-tool
// started with the same --record) is refused and leaves it whole; once the
// first is done, the file may be recorded into again.
TEST(RecordingFile, ASecondRecorderOfAFileInUseIsRefusedAndLeavesItWhole) {
    Recorder first(kDefaultLimitBytes);
    HidOpenResult opened = first.host->Open("/dev/hidraw-test");
    ASSERT_TRUE(opened.device);
    RunBothThreads(*opened.device, 5, 5);
    const std::string written = first.File();
    ASSERT_NE(written.find("E: "), std::string::npos) << written;

    const std::string path = (first.folder / "link.rec").string();
    std::string error;
    const auto clock = [] { return std::uint64_t{0}; };
    EXPECT_EQ(RecordingSink::Create(path, kDefaultLimitBytes, clock, {}, error), nullptr);
    EXPECT_NE(error.find("is being written by another korvex-tool"), std::string::npos) << error;
    // A refused attempt must not have emptied or added to the file on its way to failing.
    EXPECT_EQ(first.File(), written);

    // The device, the host and the test's own handle can each keep the sink alive, so all three go
    // before the file is opened again.
    opened.device.reset();
    first.host.reset();
    first.sink.reset();
    error.clear();
    // The new sink is a temporary, gone at the end of this statement. No device was opened through
    // it, so the file read next holds nothing.
    EXPECT_NE(RecordingSink::Create(path, kDefaultLimitBytes, clock, {}, error), nullptr) << error;
    EXPECT_EQ(first.File(), "") << "a new recording starts empty";
}

// Without a file (the window's link, for its bug report): the last link's
// minute kept in memory, as a recording, read as the link runs.
TEST(RecordingInMemory, KeepsTheLastMinuteOfTheLastLinkOnly) {
    constexpr std::uint64_t kSecond = 1000000;
    OneDeviceHost inner(false);
    std::atomic<std::uint64_t> now{0};
    const auto sink = RecordingSink::CreateInMemory(61 * kSecond, [&] { return now.load(); });
    RecordingHost host(inner, sink, &FixedIdentity);
    host.Enumerate(0, 0);
    EXPECT_EQ(sink->KeptRecording(), "");
    std::uint8_t buf[12];
    {
        HidOpenResult first = host.Open("/dev/hidraw-test");
        ASSERT_TRUE(first.device);
        ASSERT_EQ(first.device->Read(buf, 0).status, HidStatus::Ok);
    }
    now = 1000 * kSecond;
    HidOpenResult second = host.Open("/dev/hidraw-test");
    ASSERT_TRUE(second.device);
    // Its reader keeps the link's own pace: no wake-up per report for this.
    EXPECT_FALSE(second.device->TimesEachRead());
    const std::uint8_t write[12] = {1, 4, 0x1A};
    for (int i = 0; i <= 200; ++i) {  // every half second for 100 s
        now = 1000 * kSecond + static_cast<std::uint64_t>(i) * 500000;
        ASSERT_EQ(second.device->Read(buf, 0).status, HidStatus::Ok);
        if (i % 20 == 0) {
            ASSERT_EQ(second.device->Write(write).status, HidStatus::Ok);
        }
    }

    // Then faster, for 5 s: the kept minute takes more slots than before.
    for (int j = 1; j <= 50; ++j) {
        now = 1100 * kSecond + static_cast<std::uint64_t>(j) * 100000;
        ASSERT_EQ(second.device->Read(buf, 0).status, HidStatus::Ok);
    }
    const std::vector<std::uint8_t> large(100, 0xA5);  // longer than a slot holds
    ASSERT_EQ(second.device->Write(large).status, HidStatus::Ok);

    const std::string kept = sink->KeptRecording();
    EXPECT_EQ(testing::HidRecorderFileFault(kept), "") << kept;
    EXPECT_EQ(kept.rfind("# korvex-tool recording, link 2\n", 0), 0u) << kept.substr(0, 80);
    Recording rec;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(kept, rec, error)) << error.line << ": " << error.message;
    ASSERT_EQ(rec.links.size(), 1u);
    const auto& reports = rec.links[0].reports;
    ASSERT_FALSE(reports.empty());
    // In order (the reader refuses a time that goes back), from 61 s before the last.
    EXPECT_EQ(reports.front().micros, 44 * kSecond);
    EXPECT_EQ(reports.back().micros, 105 * kSecond);
    EXPECT_EQ(reports.back().bytes, large);
    const auto writes = std::count_if(reports.begin(), reports.end(),
                                      [](const RecordedReport& r) { return r.output; });
    EXPECT_EQ(writes, 7);  // at 50, 60, ... 100 s, and the long one
    EXPECT_EQ(reports.size() - static_cast<std::size_t>(writes), 113u + 50u);
    // The reads of the second link, its last one (its 251st) among them.
    const auto lastRead = std::find_if(reports.rbegin(), reports.rend(),
                                       [](const RecordedReport& r) { return !r.output; });
    ASSERT_NE(lastRead, reports.rend());
    EXPECT_EQ(lastRead->bytes[1], 250);
}

TEST(RecordingInMemory, HoldsAtMostItsCountAndIsReadWhileBothThreadsWrite) {
    OneDeviceHost inner(false);
    const auto sink = RecordingSink::CreateInMemory(61000000, [] { return std::uint64_t{5}; });
    RecordingHost host(inner, sink, &FixedIdentity);
    host.Enumerate(0, 0);
    HidOpenResult opened = host.Open("/dev/hidraw-test");
    ASSERT_TRUE(opened.device);
    std::atomic<bool> done{false};
    std::thread looker([&] {
        while (!done.load()) {
            Recording rec;
            RecordingError error;
            ASSERT_TRUE(ParseRecording(sink->KeptRecording(), rec, error)) << error.message;
        }
    });
    RunBothThreads(*opened.device, 3000, 2000);
    done = true;
    looker.join();

    // A flood within one moment is bounded by the count.
    constexpr std::size_t kFlood = RecordingSink::kMaxKeptReports + 1000;
    std::uint8_t buf[12];
    for (std::size_t i = 0; i < kFlood; ++i) opened.device->Read(buf, 0);
    Recording rec;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(sink->KeptRecording(), rec, error)) << error.message;
    EXPECT_EQ(rec.links[0].reports.size(), RecordingSink::kMaxKeptReports);
}

// The rest of a reader's batch (ReadQueued) costs the kept minute no clock
// read: it takes the time last taken, which a write in between may have
// moved on, so the lines never go back. A file's recording times every read.
TEST(RecordingBatches, QueuedReadsTakeTheBatchTimeOnlyInMemory) {
    struct Step {
        std::uint64_t now;
        enum { Read, Queued, Write } what;
    };
    const Step steps[] = {{100, Step::Read},  {250, Step::Queued}, {260, Step::Queued},
                          {300, Step::Write}, {400, Step::Queued}, {500, Step::Read},
                          {600, Step::Queued}};
    const struct {
        bool inMemory;
        std::vector<std::uint64_t> micros;
    } cases[] = {
        {true, {100, 100, 100, 300, 300, 500, 500}},
        {false, {100, 250, 260, 300, 400, 500, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inMemory ? "in memory" : "a file");
        testing::TempFolder folder;
        std::atomic<std::uint64_t> now{0};
        std::string error;
        const auto clock = [&now] { return now.load(); };
        const auto sink = c.inMemory ? RecordingSink::CreateInMemory(61000000, clock)
                                     : RecordingSink::Create((folder / "link.rec").string(),
                                                             kDefaultLimitBytes, clock, {}, error);
        ASSERT_TRUE(sink) << error;
        OneDeviceHost inner(false);
        RecordingHost host(inner, sink, &FixedIdentity);
        host.Enumerate(0, 0);
        HidOpenResult opened = host.Open("/dev/hidraw-test");
        ASSERT_TRUE(opened.device);
        std::uint8_t buf[12];
        const std::uint8_t write[12] = {1, 4, 0x1A};
        for (const Step& step : steps) {
            now = step.now;
            const HidIo io = step.what == Step::Read     ? opened.device->Read(buf, 0)
                             : step.what == Step::Queued ? opened.device->ReadQueued(buf)
                                                         : opened.device->Write(write);
            ASSERT_EQ(io.status, HidStatus::Ok);
        }
        Recording rec;
        RecordingError parseError;
        ASSERT_TRUE(ParseRecording(c.inMemory ? sink->KeptRecording() : Slurp(folder / "link.rec"),
                                   rec, parseError))
            << parseError.message;
        ASSERT_EQ(rec.links.size(), 1u);
        std::vector<std::uint64_t> micros;
        for (const RecordedReport& r : rec.links[0].reports) micros.push_back(r.micros);
        EXPECT_EQ(micros, c.micros);
    }
}

// Reports longer than a kept slot holds keep their bytes beside the slots:
// with the oldest dropped as the minute moves on, and with the slots
// growing again (a faster rate) while the oldest lies mid-ring, every kept
// report still has its own bytes.
TEST(RecordingInMemory, LongReportsKeepTheirBytesAsTheMinuteMovesOn) {
    constexpr std::uint64_t kSecond = 1000000, kKeep = 10 * kSecond;
    OneDeviceHost inner(false);
    std::atomic<std::uint64_t> now{0};
    const auto sink = RecordingSink::CreateInMemory(kKeep, [&] { return now.load(); });
    RecordingHost host(inner, sink, &FixedIdentity);
    host.Enumerate(0, 0);
    HidOpenResult opened = host.Open("/dev/hidraw-test");
    ASSERT_TRUE(opened.device);

    struct Sent {
        std::uint64_t micros;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Sent> written;
    std::uint8_t buf[12];
    int n = 0;
    const auto report = [&](std::uint64_t at) {
        now = at;
        ASSERT_EQ(opened.device->Read(buf, 0).status, HidStatus::Ok);
        // Writes of 12 to 70 bytes, every other one longer than a slot.
        std::vector<std::uint8_t> bytes(12 + static_cast<std::size_t>(n % 5) * 14,
                                        static_cast<std::uint8_t>(n));
        bytes[0] = 1;
        ASSERT_EQ(opened.device->Write(bytes).status, HidStatus::Ok);
        written.push_back({at, bytes});
        ++n;
    };
    for (int i = 0; i < 30; ++i) report(static_cast<std::uint64_t>(i) * kSecond);
    for (int j = 1; j <= 40; ++j) report(30 * kSecond + static_cast<std::uint64_t>(j) * 100000);

    Recording rec;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(sink->KeptRecording(), rec, error)) << error.message;
    ASSERT_EQ(rec.links.size(), 1u);
    std::vector<Sent> kept;
    for (const RecordedReport& r : rec.links[0].reports) {
        if (r.output) kept.push_back({r.micros, {r.bytes.begin(), r.bytes.end()}});
    }
    const std::uint64_t last = written.back().micros;
    std::vector<Sent> expected;
    for (const Sent& w : written) {
        if (w.micros + kKeep >= last) expected.push_back(w);
    }
    ASSERT_EQ(kept.size(), expected.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].micros, expected[i].micros) << i;
        EXPECT_EQ(kept[i].bytes, expected[i].bytes) << i;
    }
}

}  // namespace
}  // namespace korvex::recording
