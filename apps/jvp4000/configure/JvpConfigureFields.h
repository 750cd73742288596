#pragma once
// The positioner configuration fields of Orlent JVp4000's Configure page: Orlent Pallas's legacy
// positioner fields, shown, with the positioner's own rules. The polling address is written only
// when it differs from the connection's: over a connection without a polling-address switch (the
// PRM host, the HART server) that byte is 0, and writing it would move a multidrop device to
// address 0. UI thread only.

#include "configure/LegacyFields.h"

namespace kv::jvp4000 {

class JvpConfigureFields : public kv::pallas::LegacyFields {
public:
    JvpConfigureFields() : kv::pallas::LegacyFields(true) {}

protected:
    bool SendsPollingAddress() const override;
};

}  // namespace kv::jvp4000
