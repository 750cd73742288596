/*
 * Maps a device type and its universal command revision to the three table ids the device is
 * served with. The choice depends on the two arguments alone, so the same pair gives the same
 * tables on every call.
 */
#include "tables/TableSelection.h"

namespace kv::hartio {

namespace {

// From this universal command revision on a device answers the HART 6 forms of its commands.
constexpr int kHart6Revision = 6;

// Device types with tables of their own.
constexpr int kGatewayType = 93;
constexpr int kLevelType = 100;
constexpr int kNewPositionerType = 101;
constexpr int kPositionerJType = 200;
constexpr int kPositionerKType = 201;
constexpr int kPositionerGType = 202;
constexpr int kNewPositionerType2 = 203;
constexpr int kPositionerG5OnlyType = 204;
constexpr int kPositionerGType2 = 206;
constexpr int kNewPositionerType3 = 207;

}  // namespace

TableSelection SelectTables(int deviceType, int universalRevision) {
    // Revision 5 gives the HART 5 tables, 6 and above the HART 6 ones; only the cases that test
    // this flag depend on the revision.
    const bool hart6 = universalRevision >= kHart6Revision;
    using C = CommandTableId;
    using A = AddressTableId;
    switch (deviceType) {
        case kGatewayType:
            return {C::M, ParameterTableId::None, A::D};
        case kLevelType:
            return {C::L, ParameterTableId::None, A::L};
        case kNewPositionerType:
        case kNewPositionerType2:
        case kNewPositionerType3:
            return hart6 ? TableSelection{C::H6, ParameterTableId::None, A::H6}
                         : TableSelection{C::H5, ParameterTableId::None, A::H5};
        case kPositionerJType:
            // Only this type and the next case get a parameter table, so block commands have
            // entries for these two alone.
            return {C::J, ParameterTableId::Q, A::J};
        case kPositionerKType:
            return {C::K, ParameterTableId::P, A::K};
        case kPositionerGType:
        case kPositionerGType2:
            return hart6 ? TableSelection{C::G6, ParameterTableId::None, A::G6}
                         : TableSelection{C::G5, ParameterTableId::None, A::G5};
        // Ignores the revision: type 204 with revision 7 gets G5, where type 202 gets G6.
        case kPositionerG5OnlyType:
            return {C::G5, ParameterTableId::None, A::G5};
        // Any type not listed above, zero and negative numbers included, is served with the D
        // tables.
        default:
            return {C::D, ParameterTableId::None, A::D};
    }
}

}  // namespace kv::hartio
