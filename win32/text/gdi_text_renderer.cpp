/*
 * Measures and draws a single line of UTF-8 text with GDI, for a pixel surface that GDI cannot
 * draw on directly. Measuring and drawing share the same text conversion and font creation, so
 * equal size and DPI give the width that is later drawn. Drawing clips the rectangle to the
 * surface, blends the text over a copy of the pixels and writes that copy back. The GDI objects
 * live for one call, and nothing is kept between calls.
 */
#include "win32/text/gdi_text_renderer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/windows_api_win32.h"

namespace korvex {
namespace {

// Turns each "&&" into one "&" and the result into UTF-16. The search resumes after the kept "&",
// so it is not paired again: "a&&&&b" becomes "a&&b". A single "&" stays and is drawn as it is,
// since DT_NOPREFIX is set.
std::wstring Shown(std::string_view text) {
    std::string s(text);
    for (std::size_t at = s.find("&&"); at != std::string::npos; at = s.find("&&", at + 1)) {
        s.erase(at, 1);
    }
    if (s.empty()) return {};
    // The first call only asks for the length. The size is given explicitly, so no ending zero is
    // counted.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

HFONT TextFont(int pointTenths, double dpiY) {
    // Tenths of a point to pixels, rounded: 90 at 96 DPI is 9 / 72 * 96 = 12. The minimum of 1
    // matters because height 0 would mean GDI's default size. The minus sign below asks for
    // character height rather than cell height.
    const int pixels = std::max(1, static_cast<int>(pointTenths / 10.0 * dpiY / 72.0 + 0.5));
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, L"Segoe UI");
}

// A memory DC with the font selected, freed with it.
class FontDc {
public:
    FontDc(int pointTenths, double dpiY)
        : m_dc(CreateCompatibleDC(nullptr)), m_font(TextFont(pointTenths, dpiY)) {
        m_old = SelectObject(m_dc, m_font);
    }
    // The old font goes back first, because a font must not be deleted while a DC has it selected.
    ~FontDc() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_font);
        DeleteDC(m_dc);
    }
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    HDC Dc() const { return m_dc; }

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_old;
};

// COLORREF keeps red in the low byte, Rgb in bits 16 to 23: 0xFF8000 becomes 0x0080FF.
COLORREF Colour(Rgb c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

}  // namespace

int GdiTextRenderer::TextWidth(std::string_view text, int pointTenths, double dpiY) {
    const std::wstring s = Shown(text);
    if (s.empty()) return 0;
    FontDc dc(pointTenths, dpiY);
    SIZE size{};
    if (!GetTextExtentPoint32W(dc.Dc(), s.data(), static_cast<int>(s.size()), &size)) return 0;
    return size.cx;
}

void GdiTextRenderer::DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                               int pointTenths, double dpiY, Rgb color,
                               std::optional<Rgb> background) {
    // Only the part on the surface is copied, while the text is still centred in the full
    // rectangle: with rect.left at -10, left is 0 and r.left below is -10.
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, surface.Width());
    const int bottom = std::min(rect.bottom, surface.Height());
    if (right <= left || bottom <= top) return;
    const int w = right - left, h = bottom - top;
    surface.NoteWritten({left, top, right, bottom});

    FontDc dc(pointTenths, dpiY);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first, as the surface
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc.Dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return;
    HGDIOBJ oldBitmap = SelectObject(dc.Dc(), bitmap);
    auto* cells = static_cast<std::uint32_t*>(bits);
    std::uint32_t* pixels = surface.Data();
    // The present pixels go in first, so that smoothed glyph edges blend with what is already
    // there.
    for (int y = 0; y < h; ++y) {
        std::memcpy(cells + static_cast<std::size_t>(y) * w,
                    pixels + static_cast<std::size_t>(top + y) * surface.Width() + left,
                    static_cast<std::size_t>(w) * 4);
    }
    // The rectangle as given, in the section's coordinates; the section clips.
    RECT r{rect.left - left, rect.top - top, rect.right - left, rect.bottom - top};
    const std::wstring s = Shown(text);
    if (background) {
        RECT box = r;
        // DT_CALCRECT draws nothing and only shrinks box to the text's size; the lines below
        // centre it as the final DrawTextW centres the text. In a rectangle 100 wide, text 40 wide
        // gets a box from 30 to 70.
        DrawTextW(dc.Dc(), s.data(), static_cast<int>(s.size()), &box,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        const int bw = box.right - box.left, bh = box.bottom - box.top;
        box.left = r.left + (r.right - r.left - bw) / 2;
        box.top = r.top + (r.bottom - r.top - bh) / 2;
        box.right = box.left + bw;
        box.bottom = box.top + bh;
        HBRUSH brush = CreateSolidBrush(Colour(*background));
        FillRect(dc.Dc(), &box, brush);
        DeleteObject(brush);
    }
    SetBkMode(dc.Dc(), TRANSPARENT);
    SetTextColor(dc.Dc(), Colour(color));
    DrawTextW(dc.Dc(), s.data(), static_cast<int>(s.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // GDI may still hold drawing in its batch, which has to finish before the bits are read
    // directly.
    GdiFlush();
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(top + y) * surface.Width() + left;
        const std::uint32_t* drawn = cells + static_cast<std::size_t>(y) * w;
        // GDI does not keep the top byte as alpha, so it is set to opaque here.
        for (int x = 0; x < w; ++x) row[x] = drawn[x] | 0xFF000000u;
    }
    SelectObject(dc.Dc(), oldBitmap);
    DeleteObject(bitmap);
}

}  // namespace korvex
