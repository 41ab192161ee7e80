/*
 * Turns the raw bytes of one register reply into a kind, a number and eight data bytes by matching
 * the reply code and its qualifier. Two of the codes come from the product row passed in, so the
 * same bytes can decode differently for two products.
 */
#include "link/register_reply.h"

#include "link/shifter_contract.h"

namespace korvex {

RegisterReply DecodeRegisterReply(const std::uint8_t* r, const ProductFacts& product) {
    namespace rp = contract::reply;
    RegisterReply out;
    const std::uint8_t code = r[rp::kCode];
    const std::uint8_t qualifier = r[rp::kQualifier];
    const std::uint8_t* data = r + rp::kData;
    // Copied before the kind is known, so the calibration branches set only kind and leave value
    // 0. r must have 12 readable bytes.
    for (std::size_t i = 0; i < out.bytes.size(); ++i) out.bytes[i] = data[i];

    // The product-ID and firmware replies carry their read's qualifier; every
    // other reply carries 0.
    if ((code == rp::kProductIdAlt || code == rp::kProductId) &&
        qualifier == rp::kProductIdQualifier) {
        out.kind = ReplyKind::ProductId;
        out.value = data[0] + data[1] * 256u;
        return out;
    }
    if (code == rp::kFirmware && qualifier == rp::kFirmwareQualifier) {
        out.kind = ReplyKind::Firmware;
        out.value = data[1] * 256u + data[0];
        return out;
    }
    // A product-ID or firmware code with an unexpected qualifier also ends as Unknown.
    if (qualifier != 0) return out;

    if (code == rp::kAnalogMode) {
        out.kind = ReplyKind::AnalogMode;
        out.value = data[0];
    } else if (code == product.h8GainReply) {
        out.kind = ReplyKind::H8Gain;
        out.value = data[0];
    } else if (code == product.seqGainReply) {
        out.kind = ReplyKind::SeqGain;
        out.value = data[0];
    } else if (code == rp::kH8Calibration) {
        out.kind = ReplyKind::H8Calibration;
    } else if (code == rp::kSeqCalibration) {
        out.kind = ReplyKind::SeqCalibration;
    } else if (code == rp::kSerial) {
        out.kind = ReplyKind::Serial;
        // Cast before shifting: a plain byte promotes to signed int, and 0x80 or more shifted by
        // 24 would reach the sign bit.
        out.value = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                    static_cast<std::uint32_t>(data[2]) << 16 |
                    static_cast<std::uint32_t>(data[3]) << 24;
    }
    return out;
}

}  // namespace korvex
