#pragma once

#include "core/connectors/network_module.h"

namespace loopback {

// The network module's loopback server (see NetworkModule::listenOnLoopback).
[[nodiscard]] LoopbackBinding listen(quint16 port, const std::optional<LoopbackTls> &tls, bool requireIpv6,
                                     LoopbackHandler handler);
[[nodiscard]] bool readsTls(const LoopbackTls &tls);

} // namespace loopback
