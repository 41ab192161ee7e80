#pragma once
// The calibration as one platform-free object: the steps, the lever, the
// intensity, the sequential pushes and travel, the passes and sources, the
// H8 sampler, the zone fit, the fine-tune editor and the calibration values.
// It knows no port: the dialog that owns it hands it what happened and
// carries out what it asks.
#include <array>

#include "calibration/calibration_pass.h"
#include "calibration/calibration_source.h"
#include "calibration/calibration_values.h"
#include "calibration/calibrator_effects.h"
#include "calibration/fine_tune_editor.h"
#include "calibration/h8_sampler.h"
#include "calibration/intensity_state.h"
#include "calibration/lever_state.h"
#include "calibration/push_count.h"
#include "calibration/restart_reason.h"
#include "calibration/sequential_travel.h"
#include "calibration/step_state.h"
#include "link/product_facts.h"
#include "link/status_report.h"
#include "link/stored_set.h"
#include "zones/zone_fit.h"

namespace korvex {

// What a restart needs to know beyond the calibration's own state.
struct RestartFacts {
    bool shifterFound = false;
    int defaultIntensity = 0;  // the product's: a new mode's run starts at it
    // The mode the run is for: for a mode change the switch's new place.
    bool sequential = false;
    std::uint32_t now = 0;
};

// A button as the calibration takes it: Adjust and ReTest read "Skip"
// while their step can be skipped, and do something else then.
enum class CalibratorButton : std::uint8_t {
    Adjust,           // calibrate the current mode again
    SkipCalibration,  // take the stored calibration and go on testing
    ReTest,           // test the current mode again
    SkipTest,         // count the current mode's test as passed
    Apply,            // store the fine-tuned lines
};

// What a status report is judged with beyond the calibration's own state.
struct ReportFacts {
    bool shifterFound = false;
    const ProductFacts* product = &kMainProduct;
    std::uint32_t now = 0;  // when the report is taken
};

class Calibrator {
public:
    // A status report: the passes, the skip window after an intensity
    // change, the mode switch, the gain's settling, the auto-intensity, the
    // map's marks and the sequential capture. False when the report fell
    // into the skip window (only the passes saw it).
    bool OnStatusReport(const StatusReport& report, const ReportFacts& facts, CalibratorHost& host);

    using Sources = std::array<CalibrationSource, 2>;  // H8, sequential

    // The calibration run starts over for the reason given (see
    // RestartReason for what each keeps).
    Effects RestartRun(RestartReason reason, const RestartFacts& facts);
    // A run begins: the zones go and the trace map starts a run.
    Effects BeginRun();

    const StepState& Steps() const { return m_steps; }
    StepState& Steps() { return m_steps; }
    const LeverState& Lever() const { return m_lever; }
    LeverState& Lever() { return m_lever; }
    const IntensityState& Intensity() const { return m_intensity; }
    IntensityState& Intensity() { return m_intensity; }
    const PushCount& SeqPushes() const { return m_seqPushes; }
    PushCount& SeqPushes() { return m_seqPushes; }
    const CalibrationPass& Pass() const { return m_pass; }
    CalibrationPass& Pass() { return m_pass; }
    const Sources& Source() const { return m_source; }
    Sources& Source() { return m_source; }
    CalibrationSource SourceOf(bool sequential) const { return m_source[sequential ? 1 : 0]; }
    const H8Sampler& Sampler() const { return m_sampler; }
    H8Sampler& Sampler() { return m_sampler; }
    const SequentialTravel& SeqTravel() const { return m_seqTravel; }
    SequentialTravel& SeqTravel() { return m_seqTravel; }
    const ZoneFit& Zones() const { return m_zoneFit; }
    ZoneFit& Zones() { return m_zoneFit; }
    const FineTuneEditor& TuneEditor() const { return m_tuneEditor; }
    FineTuneEditor& TuneEditor() { return m_tuneEditor; }
    const CalibrationValues& Values() const { return m_values; }
    CalibrationValues& Values() { return m_values; }

    bool SequentialMode() const { return m_lever.SequentialMode(); }

    // A calibration block read back from the shifter (said: what the reply
    // carries). The H8 block replaces the values only after Skip, the one
    // read the user asked for; the sequential block always. Other replies
    // are not the calibration's.
    void OnRegisterReply(const RegisterReply& reply, const StoredSet& said);
    // The shifter's serial number was read: blank or present. Without a
    // shifter there is no step at all.
    Effects OnSerialNumber(bool blank, bool shifterFound);
    // The step of one mode, as the step rules put it.
    Effects SetStepSeq(std::uint8_t step, bool shifterFound);
    Effects SetStepH8(std::uint8_t step, bool shifterFound);

    // A click on one of the calibration's buttons.
    Effects OnButton(CalibratorButton button);

    // Lowers the intensity when the lever nears the ends of the axes.
    void AutoIntensity(int x, int y, const ProductFacts& product, CalibratorHost& host);
    // The sequential travel measured until the lever rests; then stored.
    void SequentialCapture(int x, int y, CalibratorHost& host);

private:
    StepState m_steps;
    LeverState m_lever;
    IntensityState m_intensity;
    // Pushes toward each end since the capture last started over, for the
    // status line.
    PushCount m_seqPushes;
    CalibrationPass m_pass;
    Sources m_source{};
    H8Sampler m_sampler;  // the H8 calibration's samples
    SequentialTravel m_seqTravel;
    ZoneFit m_zoneFit;
    // The fine-tune lines' selection, drag and edited/saved state.
    FineTuneEditor m_tuneEditor;
    CalibrationValues m_values;
};

}  // namespace korvex
