#pragma once
// A dialog on manual ports whose text goes through a chosen renderer, with an
// open fake link, a shifter with a serial number and the scale set to 1 so
// that panel pixels are window pixels.
#include <map>
#include <string>
#include <vector>

#include "qt_text/qt_text_renderer.h"
#include "support/dialog_fixture.h"

namespace korvex::testing {

// Draws no glyphs: it records each text and stamps a 4 x 4 block of a colour
// that names the text at the centre of its rectangle, so a test can read back
// which text ended up at which place on the window, through the scratch area,
// any caching and the stretch.
class StampingTextRenderer final : public TextRenderer {
public:
    struct Call {
        std::string text;
        Rgb colour;
        std::optional<Rgb> background;
        int pointTenths;
        double dpiY;
        TextRect rect;
    };

    void DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                  int pointTenths, double dpiY, Rgb colour,
                  std::optional<Rgb> background) override {
        calls.push_back({std::string(text), colour, background, pointTenths, dpiY, rect});
        const Rgb stamp = StampOf(std::string(text));
        const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
        for (int y = cy - 2; y < cy + 2; ++y) {
            for (int x = cx - 2; x < cx + 2; ++x) surface.SetPixel(x, y, stamp);
        }
    }

    Rgb StampOf(const std::string& text) {
        auto it = stamps.find(text);
        if (it == stamps.end()) {
            it = stamps.emplace(text, MakeRgb(1, 2, static_cast<int>(stamps.size()) + 3)).first;
        }
        return it->second;
    }
    // The text whose stamp is this colour, or "?" when none.
    std::string TextOf(Rgb stamp) const {
        for (const auto& [text, colour] : stamps) {
            if (colour == stamp) return text;
        }
        return "?";
    }
    // Colour the text was last drawn in.
    std::optional<Rgb> ColourOf(const std::string& text) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->text == text) return it->colour;
        }
        return std::nullopt;
    }

    std::vector<Call> calls;
    std::map<std::string, Rgb> stamps;
};

class DisplayFixture : public DialogFixture {
protected:
    DisplayFixture() {
        // A fixed, small fitting effort: the manual clock never ends a time box.
        options.fitCandidates = 1;
    }

    // The dialog with its text through the given renderer (stamping unless
    // told), linked, its serial number read, scale 1.
    CZentraGearShiftDlg& Linked(TextRenderer* renderer = nullptr) {
        Build(renderer);
        OpenFakeLink();
        // The shifter's reply to the serial-number read.
        const Report serial{2, 0, 0x0B, 0, 0x4B, 0x1C, 0xFD, 0x06, 0, 0, 0, 0};
        dlg->HandleRegisterReply(serial.data());
        EXPECT_EQ(dlg->SerialByte(), SERIAL_STATE_PRESENT);
        return *dlg;
    }
    CZentraGearShiftDlg& Build(TextRenderer* renderer = nullptr) {
        TextRenderer& r = renderer ? *renderer : static_cast<TextRenderer&>(stamping);
        dlg = std::make_unique<CZentraGearShiftDlg>(Ports(r), options);
        dlg->OnInitDialog();
        stamping.calls.clear();  // the step pictures drawn at start-up
        dlg->SetScale(1.0, 1.0);
        return *dlg;
    }

    // The shifter's reply to the firmware-version read.
    void FirmwareReply(std::uint8_t major, std::uint8_t minor) {
        const Report reply{2, 0, 0x1A, 0x10, minor, major, 0, 0, 0, 0, 0, 0};
        dlg->HandleRegisterReply(reply.data());
    }

    Rgb WindowPixel(int x, int y) { return window.ClientSurface().Pixel(x, y); }
    // A map pixel as it shows on the window at scale 1.
    Rgb MapPixel(int x, int y) { return WindowPixel(20 + x, 27 + y); }
    // Text stamped at the centre of a w x h element placed at (left, top).
    std::string TextAt(int left, int top, int w, int h) {
        return stamping.TextOf(WindowPixel(left + w / 2, top + h / 2));
    }

    std::string Caption(int id) { return controls.GetText(id); }
    bool Visible(int id) { return controls.IsVisible(id); }
    bool Enabled(int id) { return controls.IsEnabled(id); }

    StampingTextRenderer stamping;
};

}  // namespace korvex::testing
