// The flat peer API: the one network engine object of the run, reached by the procedural
// game. Every function runs on the game thread. Results are the engine's result codes
// (negative is failure); the functions marked so keep the last one for the error text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/qdp_transport.h"

int32_t qoPeer_InitPeer();                 // records the result
int32_t qoPeer_InitHostingPeer();          // records the result
int32_t qoPeer_Close();                    // records the result
void qoPeer_SetPort(uint16_t port);
void qoPeer_SetNatResolver(const char* resolverAddress, const char* resolverUser);
// Starts looking for sessions at `address` ("" for the local network); returns the number
// of host-list entries right after the start (normally 0). Records the result.
int32_t qoPeer_EnumAvailableHost(const char* address, int32_t unused);
bool qoPeer_CancelEnumHosts();
// Prunes stale hosts; returns whether the list changed since the last call.
bool qoPeer_UpdateHostList();
void qoPeer_ClearHostListChanged();
int32_t qoPeer_ClearHostList();
int32_t qoPeer_GetHostList(std::vector<std::string>* names, std::vector<QDPGuid>* instances,
                           std::vector<int32_t>* playerCounts);
// Joins; true when the result is not negative. The outcome also arrives as a kind 1 record.
bool qoPeer_Connect(const char* playerName, const char* password, const QDPGuid& instance, uint32_t userDataSize,
                    const void* userData);
int32_t qoPeer_HostSession(const char* sessionName, const char* playerName, const char* password, uint16_t port,
                           bool hostMigration);
int32_t qoPeer_HostSessionNat(const char* sessionName, const char* playerName, const char* password, uint16_t port,
                              bool hostMigration, bool nat, const char* resolverAddress, const char* resolverUser);
void qoPeer_SetJoinCallback(QDPJoinCallback callback);
bool qoPeer_HasSystemMessage();
// The oldest system record: kind 1 to 4 with its header (valid until the next call), or 0.
int32_t qoPeer_GetSystemMessage(const uint8_t** header);
bool qoPeer_HasMessage();
QDPReceiveRecord* qoPeer_GetMessage();
int32_t qoPeer_SendGuaranteed(uint32_t destination, int32_t type, const void* payload, uint32_t size,
                              int32_t priority, bool synchronous, uint32_t timeoutMs);
int32_t qoPeer_SendNonGuaranteed(uint32_t destination, int32_t type, const void* payload, uint32_t size,
                                 int32_t priority, bool synchronous, uint32_t timeoutMs);
// 1 for player id 0 (nothing asked), else the result.
int32_t qoPeer_GetConnectionInfo(uint32_t playerId, QDPConnectionInfo* out);
std::string qoPeer_GetPlayerName(uint32_t playerId);
uint32_t qoPeer_GetLocalPlayerId();
uint32_t qoPeer_GetHostPlayerId();
// The name of the last recorded result when it is a failure, else null.
const char* qoPeer_GetLastErrorText();
CQDPPeer* qoPeer_GetTransport();
int32_t qoPeer_LastResult();
