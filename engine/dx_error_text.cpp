/*
 * Turns result codes into symbolic names and writes them to the engine log. DxTraceError gets its
 * name from DxErrorText, which asks the graphics layer about device codes and looks up the others
 * in a fixed table. Neither function keeps state between calls.
 */
#include "engine/dx_error_text.h"

#include "engine/ge_log.h"
#include "platform/gfx/gfx.h"
#include "platform/peer/peer.h"

namespace {

// Codes are signed to match the results passed in, so the COM values with the top bit set are cast
// and compare as negative numbers.
struct ErrorName {
    int32_t code;
    const char* name;
};

// The session results carry the names of the interface the network engine was written for.
const ErrorName kNames[] = {
    {0, "S_OK"},
    {1, "S_FALSE"},
    {static_cast<int32_t>(0x80004001u), "E_NOTIMPL"},
    {static_cast<int32_t>(0x80004002u), "E_NOINTERFACE"},
    {static_cast<int32_t>(0x80004003u), "E_POINTER"},
    {static_cast<int32_t>(0x8007000Eu), "E_OUTOFMEMORY"},
    {plat::PEERERR_GENERIC, "E_FAIL"},
    {plat::PEERERR_INVALIDPARAM, "DPNERR_INVALIDPARAM"},
    {plat::PEERERR_BUFFERTOOSMALL, "DPNERR_BUFFERTOOSMALL"},
    {plat::PEERERR_CONNECTING, "DPNERR_CONNECTING"},
    {plat::PEERERR_HOSTREJECTEDCONNECTION, "DPNERR_HOSTREJECTEDCONNECTION"},
    {plat::PEERERR_INVALIDDEVICEADDRESS, "DPNERR_INVALIDDEVICEADDRESS"},
    {plat::PEERERR_INVALIDPASSWORD, "DPNERR_INVALIDPASSWORD"},
    {plat::PEERERR_SESSIONFULL, "DPNERR_SESSIONFULL"},
    {plat::PEERERR_INVALIDAPPLICATION, "DPNERR_INVALIDAPPLICATION"},
    {plat::PEERERR_INVALIDFLAGS, "DPNERR_INVALIDFLAGS"},
    {plat::PEERERR_INVALIDHOSTADDRESS, "DPNERR_INVALIDHOSTADDRESS"},
    {plat::PEERERR_INVALIDINSTANCE, "DPNERR_INVALIDINSTANCE"},
    {plat::PEERERR_INVALIDINTERFACE, "DPNERR_INVALIDINTERFACE"},
    {plat::PEERERR_NOCONNECTION, "DPNERR_NOCONNECTION"},
    {plat::PEERERR_NOTHOST, "DPNERR_NOTHOST"},
    {plat::PEERERR_INVALIDPLAYER, "DPNERR_INVALIDPLAYER"},
    {plat::PEERERR_SENDTOOLARGE, "DPNERR_SENDTOOLARGE"},
    {plat::PEERERR_NOTREADY, "DPNERR_UNINITIALIZED"},
    {plat::PEERERR_ALREADYCONNECTED, "DPNERR_ALREADYCONNECTED"},
    {plat::PEERERR_TIMEDOUT, "DPNERR_TIMEDOUT"},
    {plat::PEERERR_CONNECTIONLOST, "DPNERR_CONNECTIONLOST"},
    {plat::PEERERR_NOTALLOWED, "DPNERR_NOTALLOWED"},
};

}  // namespace

// The device range is tested first, so a code inside it never reaches the table.
const char* DxErrorText(int32_t result) {
    // The device's own results are small negative numbers; the device names them.
    if (result >= plat::GFXERR_WASSTILLDRAWING && result <= plat::GFXERR_INVALIDCALL)
        return plat::Gfx_ResultName(static_cast<plat::Result>(result));
    // The first match wins, so if two entries shared a code the earlier name would be given.
    for (const auto& e : kNames)
        if (e.code == result) return e.name;
    return "Unknown";
}

void DxTraceError(int32_t result, const char* text, const char* file, int32_t line) {
    // Only 0 is silent: result 1 is logged as S_FALSE.
    if (result == 0) return;
    const char* name = DxErrorText(result);
    if (!text) text = "";
    if (!file)
        g_GeLog.Printf("%s Err(%s)", text, name);
    else if (line < 0)
        g_GeLog.Printf("%s Err(%s) (File:%s)", text, name, file);
    else
        g_GeLog.Printf("%s Err(%s) (File:%s,%d)", text, name, file, line);
}
