#pragma once
#include "platform/window.h"

namespace korvex {

// A window that is only its client surface: for tests and headless runs.
class MemoryWindow final : public WindowPort {
public:
    MemoryWindow(int width, int height) : m_surface(width, height, 0xF0F0F0) {}
    PixelSurface& ClientSurface() override { return m_surface; }
    void Invalidate() override { ++m_invalidations; }
    void SetHandCursor() override { ++m_handCursors; }
    void SetTitle(const std::string& title) override { m_title = title; }

    int m_invalidations = 0;
    int m_handCursors = 0;
    std::string m_title;

private:
    PixelSurface m_surface;
};

}  // namespace korvex
