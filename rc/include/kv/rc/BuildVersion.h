#pragma once
// The version text of this build, e.g. "0.1.0"; it stands where a Windows program kept its
// version resource.

namespace kv::rc {

const char* BuildVersion();

}  // namespace kv::rc
