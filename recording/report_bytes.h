#pragma once
// The bytes of one recorded report, held in the record itself: a recording
// holds tens of thousands of reports of 12 bytes, and a heap block for each
// cost more than its bytes. A longer report (no shifter sends one) takes a
// block of its own, its address kept in the inline room.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace korvex::recording {

class ReportBytes {
public:
    static constexpr std::size_t kInline = 12;
    using value_type = std::uint8_t;
    using iterator = const std::uint8_t*;
    using const_iterator = const std::uint8_t*;

    ReportBytes() = default;
    ReportBytes(std::span<const std::uint8_t> bytes) { Assign(bytes); }  // NOLINT: as a vector
    ReportBytes(const std::vector<std::uint8_t>& bytes)                  // NOLINT: as a vector
        : ReportBytes(std::span<const std::uint8_t>(bytes)) {}
    ReportBytes(const ReportBytes& other) { Assign(other.Span()); }
    ReportBytes& operator=(const ReportBytes& other) {
        if (this != &other) Assign(other.Span());
        return *this;
    }
    ReportBytes(ReportBytes&& other) noexcept { Take(other); }
    ReportBytes& operator=(ReportBytes&& other) noexcept {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    ~ReportBytes() { Free(); }

    // Room for size bytes, to be written at the address returned.
    std::uint8_t* Resize(std::size_t size) {
        Free();
        m_size = static_cast<std::uint32_t>(size);
        if (!Large()) return m_room;
        auto* block = new std::uint8_t[size];
        std::memcpy(m_room, &block, sizeof block);
        return block;
    }
    void Assign(std::span<const std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), Resize(bytes.size()));
    }

    const std::uint8_t* data() const { return Large() ? Block() : m_room; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + m_size; }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }
    std::span<const std::uint8_t> Span() const { return {data(), m_size}; }
    operator std::span<const std::uint8_t>() const { return Span(); }  // NOLINT

    friend bool operator==(const ReportBytes& a, const ReportBytes& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const ReportBytes& a, const std::vector<std::uint8_t>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static_assert(kInline >= sizeof(std::uint8_t*));

    bool Large() const { return m_size > kInline; }
    std::uint8_t* Block() const {
        std::uint8_t* block = nullptr;
        std::memcpy(&block, m_room, sizeof block);
        return block;
    }
    void Free() {
        if (Large()) delete[] Block();
        m_size = 0;
    }
    void Take(ReportBytes& other) {
        m_size = other.m_size;
        std::memcpy(m_room, other.m_room, kInline);
        other.m_size = 0;
    }

    std::uint32_t m_size = 0;
    std::uint8_t m_room[kInline]{};
};

}  // namespace korvex::recording
