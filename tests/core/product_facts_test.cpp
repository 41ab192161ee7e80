// Each product's row gives the dialog the behaviour of that product: the
// shifter answers the product-ID read, the link starts, the stored gains
// arrive, and what goes out and what is shown follows from the row alone.
// The expectations are written out here, not read from the table, so a row
// with a wrong fact fails; a row added without its case fails too.
#include "link/product_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "res/dialog_template.h"
#include "support/shell_fixture.h"

namespace korvex {
namespace {

using testing::Report;

struct ProductCase {
    std::string_view name;
    std::uint16_t answeredId;
    std::uint8_t h8GainRead, seqGainRead;    // the registers the link start reads
    std::uint8_t h8GainReply, seqGainReply;  // the codes their replies carry
    Report intensityAtStart;                 // sent once both stored gains are in
    Report intensityInSequential;            // after a switch to sequential, stored gains 9
    std::uint32_t skipWindowMs;
    std::string gainLabelOf9;
};

const std::vector<ProductCase> kCases{
    {"main",
     0xC17B,
     0x74,
     0x6A,
     0x7C,
     0x72,
     {1, 8, 0x2D, 1, 0x43, 0, 0, 0, 0, 0, 0, 0},
     {1, 8, 0x2D, 1, 0x43, 0, 0, 0, 0, 0, 0, 0},
     600,
     "Gain: 100.0 %"},
    {"alternative",
     0xC19D,
     0x67,
     0x68,
     0x6F,
     0x70,
     {1, 12, 254, 254, 0, 0, 0, 0, 0, 0, 0, 0},
     // The H8 mode, not being calibrated, keeps its stored gain.
     {1, 12, 254, 9, 0, 0, 0, 0, 0, 0, 0, 0},
     75,
     "Gain: 9"},
};

class ProductRow : public testing::ShellFixture,
                   public ::testing::WithParamInterface<const ProductFacts*> {
protected:
    const ProductCase* Case() const {
        const auto it = std::find_if(kCases.begin(), kCases.end(), [&](const ProductCase& c) {
            return c.name == GetParam()->name;
        });
        return it == kCases.end() ? nullptr : &*it;
    }
    static bool Sent(const std::vector<Report>& out, const Report& report) {
        return std::find(out.begin(), out.end(), report) != out.end();
    }
};

TEST_P(ProductRow, TheAnsweredProductStartsTheLinkAsItsOwn) {
    const ProductCase* c = Case();
    ASSERT_NE(c, nullptr) << GetParam()->name << " has no case here";
    Reply(Reply(0x08, 0x81,
                {static_cast<std::uint8_t>(c->answeredId & 0xFF),
                 static_cast<std::uint8_t>(c->answeredId >> 8)}));
    D().OnTimer(kTimerLinkStart);
    std::vector<Report> out = TakeOutput();
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0][2], c->h8GainRead);
    EXPECT_EQ(out[1][2], c->seqGainRead);
    EXPECT_EQ(D().Intensity().SkipWindow(), c->skipWindowMs);

    // The stored gains come back under the product's reply codes; the
    // calibration intensity is sent at the latest once both are in.
    Reply(Reply(c->h8GainReply, 0, {0x09}));
    Reply(Reply(c->seqGainReply, 0, {0x09}));
    EXPECT_TRUE(D().StoredGainKnown(false));
    EXPECT_TRUE(D().StoredGainKnown(true));
    const std::vector<Report> after = TakeOutput();
    out.insert(out.end(), after.begin(), after.end());
    EXPECT_TRUE(Sent(out, c->intensityAtStart));

    D().UpdateGainLabel(9);
    EXPECT_EQ(controls.GetText(res::id::kGain), c->gainLabelOf9);
}

TEST_P(ProductRow, AModeChangeStartsOverFromTheProductsIntensity) {
    const ProductCase* c = Case();
    ASSERT_NE(c, nullptr) << GetParam()->name << " has no case here";
    Reply(Reply(0x08, 0x81,
                {static_cast<std::uint8_t>(c->answeredId & 0xFF),
                 static_cast<std::uint8_t>(c->answeredId >> 8)}));
    Reply(Reply(c->h8GainReply, 0, {0x09}));
    Reply(Reply(c->seqGainReply, 0, {0x09}));
    Settle();
    Handle(Status(0x400, 128, 128, 9));  // the mode switch moved to sequential
    EXPECT_TRUE(Sent(TakeOutput(), c->intensityInSequential));
}

INSTANTIATE_TEST_SUITE_P(Products, ProductRow, ::testing::ValuesIn(kProducts),
                         [](const ::testing::TestParamInfo<const ProductFacts*>& p) {
                             return std::string(p.param->name);
                         });

// Any ID no row answers to, and no answer yet, is the main product.
TEST(ProductFacts, AnIdNoRowKnowsIsTheMainProduct) {
    for (const std::uint16_t id : {0x0000, 0xC17B, 0xC19C, 0xFFFF}) {
        EXPECT_EQ(FactsOfProduct(id).name, "main") << id;
    }
}

}  // namespace
}  // namespace korvex
