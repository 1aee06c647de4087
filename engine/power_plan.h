#pragma once
// Which call makes a power action on this machine, and what to say when the
// system refuses it. Values in, values out: the runtime asks and calls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/refusal.h"
#include "runtime/runtime.h"

namespace oravix {

// The call, or why this machine cannot: sleep is never hibernation, and a
// machine with Modern Standby alone gets there by turning its display off.
std::variant<PowerCall, Refusal> planPower(PowerCode code, const PowerCapabilities& caps);

// Whether the machine is asked at all: the others need nothing of it (and the system's
// power library stays unloaded for them).
constexpr bool dependsOnMachine(PowerCode code) { return code == PowerCode::Standby || code == PowerCode::Hibernate; }

// Refused at arming (the same words as any refusal); nothing when the machine can.
std::optional<Refusal> refusePower(PowerCode code, const PowerCapabilities& caps);

// "系统拒绝了关闭系统的请求（错误 1314：客户端没有所需的特权。）"
std::string powerFailureWords(PowerCode code, std::uint32_t error, std::string_view systemWords);

} // namespace oravix
