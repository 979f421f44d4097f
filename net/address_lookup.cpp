// The local and public address lookups: the echo service is asked through the platform's TCP query.
#include "net/address_lookup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/front_end_services.h"
#include "platform/peer/tcp_query.h"
#include "platform/sys/files.h"
#include "platform/sys/sys.h"
#include "render/string_files.h"

namespace {

constexpr int32_t kTextYourAddress = 5593;    // then the public address
constexpr int32_t kTextYourLocal = 5594;      // then the local address
constexpr int32_t kTextNoPublic = 5595;       // then the local address
constexpr int32_t kTextNoAnswer = 5596;
constexpr int32_t kTextNoConnection = 5597;
constexpr int32_t kTextNoEchoService = 5598;  // a status line of its own
constexpr int32_t kTextNoNetwork = 5732;

constexpr char kBuiltInEchoAddress[] = "192.0.2.1";
constexpr char kBuiltInEchoHost[] = "echo.invalid";
constexpr char kEchoAddressFile[] = "whatismypublicip.txt";
constexpr char kNoAddress[] = "0.0.0.0";

bool sFailSocket = false;

// The first word of the address file when it names a dotted address; "" otherwise.
std::string AddressFromFile() {
    FILE* f = plat::OpenFile(kEchoAddressFile, "rb");
    if (!f) return {};
    char word[64] = {};
    // The width 63 leaves room for the terminator in word. An empty file yields no word and counts
    // as no address.
    const int got = std::fscanf(f, "%63s", word);
    std::fclose(f);
    if (got != 1 || !plat::IsDottedAddress(word)) return {};
    return word;
}

// The message line := the four pieces one after the other, cut to the line's size.
void SetMessageLine(const char* a, const char* b = "", const char* c = "", const char* d = "") {
    std::snprintf(gNetMessageLine, sizeof gNetMessageLine, "%s%s%s%s", a, b, c, d);
}

}  // namespace

EchoService AddressLookup_EchoService() {
    EchoService s;
    s.address = AddressFromFile();
    if (s.address.empty()) s.address = plat::Setting("VORNAK_ECHO_ADDRESS", kBuiltInEchoAddress);
    const long port = std::strtol(plat::Setting("VORNAK_ECHO_PORT", "80").c_str(), nullptr, 10);
    // strtol gives 0 for text without a leading number, so such a setting ends at 80 just as 70000
    // does.
    s.port = (port >= 1 && port <= 65535) ? static_cast<uint16_t>(port) : 80;
    s.hostName = plat::Setting("VORNAK_ECHO_HOST", kBuiltInEchoHost);
    // Without a CR or LF, find_first_of returns npos and substr keeps the whole name.
    s.hostName = s.hostName.substr(0, s.hostName.find_first_of("\r\n"));  // one header line
    return s;
}

std::string FrontEnd_LocalAddress() { return plat::HostAddress(); }

bool AddressLookup_ChunkAddress(const char* chunk, int bytes, std::string* address, int32_t parts[4]) {
    if (!chunk || bytes <= 0) return false;
    // A chunk ending in CR or LF leaves start equal to bytes, so its last line is empty and fails
    // the length test.
    int start = bytes;
    while (start > 0 && chunk[start - 1] != '\r' && chunk[start - 1] != '\n') --start;
    const int length = bytes - start;
    if (length < 7 || length > 15) return false;  // "0.0.0.0" to "255.255.255.255"
    const char* line = chunk + start;
    int32_t numbers[4] = {};
    int count = 0, digits = 0, value = 0;
    // Runs one step past the text so that the end closes the last number as a dot would; i ==
    // length is tested first, so line[length] is not read. The three-digit limit keeps value at
    // 999 or less, and count is checked before numbers is written. "256" fails on its value and
    // "1..2" on its empty part.
    for (int i = 0; i <= length; ++i) {
        if (i == length || line[i] == '.') {
            if (digits == 0 || value > 255 || count == 4) return false;
            numbers[count++] = value;
            digits = value = 0;
        } else if (line[i] >= '0' && line[i] <= '9' && digits < 3) {
            value = value * 10 + (line[i] - '0');
            ++digits;
        } else {
            return false;
        }
    }
    if (count != 4) return false;
    // The outputs are written only here, after every check, so a refused chunk leaves them as they
    // were.
    address->assign(line, static_cast<size_t>(length));
    for (int k = 0; k < 4; ++k) parts[k] = numbers[k];
    return true;
}

std::string FrontEnd_PublicAddress(int32_t* parts, uint32_t timeLimitMs) {
    std::string result = kNoAddress;
    // Set before the query because the NoSocket case writes no message of its own; the other
    // outcomes replace it.
    SetMessageLine(SysString(kTextNoNetwork));
    const EchoService service = AddressLookup_EchoService();
    // HTTP/1.1 keeps a connection open by default, so the request asks for a close. The empty line
    // ends the headers.
    const std::string request =
        "GET /n09230945.asp HTTP/1.1\r\nHost: " + service.hostName + "\r\nConnection: Close\r\n\r\n";
    std::string address;
    int32_t numbers[4] = {};
    // With the test flag set, TcpQuery is not called at all. Otherwise the callback fills address
    // and numbers from the chunk it accepts, and the answer branch below reads them.
    const plat::TcpQueryResult asked =
        sFailSocket ? plat::TcpQueryResult::NoSocket
                    : plat::TcpQuery(service.address, service.port, request, timeLimitMs, kEchoChunkBytes,
                                     [&](const char* chunk, int bytes) {
                                         return AddressLookup_ChunkAddress(chunk, bytes, &address, numbers);
                                     });
    if (asked != plat::TcpQueryResult::NoSocket) {
        const std::string local = FrontEnd_LocalAddress();
        // Stands for both failures below, and is empty when this machine's host name has no
        // address. parts stays untouched in those cases.
        result = local;
        if (asked == plat::TcpQueryResult::NoConnection) {
            SetMessageLine(SysString(kTextNoPublic), local.c_str(), SysString(kTextNoConnection));
            FrontEnd_AddStatusLine(SysString(kTextNoEchoService));
        } else if (asked == plat::TcpQueryResult::NoAnswer) {
            SetMessageLine(SysString(kTextNoPublic), local.c_str(), SysString(kTextNoAnswer));
        } else {
            result = address;
            std::snprintf(gNetOwnAddressText, sizeof gNetOwnAddressText, "%s", address.c_str());
            SetMessageLine(SysString(kTextYourAddress), address.c_str(), SysString(kTextYourLocal), local.c_str());
            if (parts)
                for (int k = 0; k < 4; ++k) parts[k] = numbers[k];
        }
    }
    // Runs for every outcome; after a failed connection it follows the echo service line added
    // above.
    FrontEnd_AddStatusLine(gNetMessageLine);
    return result;
}

void AddressLookup_FailSocketForTest(bool fail) { sFailSocket = fail; }
