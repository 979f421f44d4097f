// Builds game messages for the handler tests: the header, then 32-bit words and floats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/byte_io.h"
#include "tests/support/game_run.h"

namespace nettest {

class MsgBuilder {
public:
    MsgBuilder(int32_t type, int32_t param) {
        m_w.i32(type);
        m_w.i32(param);
    }
    MsgBuilder& i32(int32_t v) {
        m_w.i32(v);
        return *this;
    }
    MsgBuilder& i16(int16_t v) {
        m_w.i16(v);
        return *this;
    }
    MsgBuilder& f32(float v) {
        m_w.f32(v);
        return *this;
    }
    MsgBuilder& f32x3(const float* v) {
        for (int i = 0; i < 3; ++i) m_w.f32(v[i]);
        return *this;
    }
    MsgBuilder& zeros(size_t n) {
        m_w.zeros(n);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return m_w.data(); }
    const uint8_t* data() const { return m_w.data().data(); }

private:
    ByteWriter m_w;
};

using vxtest::LogLinesWith;  // lines of "debug.log" that contain a text

}  // namespace nettest
