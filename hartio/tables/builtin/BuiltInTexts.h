#pragma once
// The texts of the built-in tables, one file per device family. A command table entry is
// "<number>[W]:<name>[,>request][,<response]...;", a parameter table entry
// "<number>:<description>,<value>[,<value>]...;", and "256:<version>;" makes the entries after it
// apply from that device version on. Every name here is part of the contract with the older
// applications: they bind their variables by these names, letter for letter.

#include <string_view>
#include <vector>

#include "tables/TableDerivation.h"
#include "tables/TableIds.h"

namespace kv::hartio::builtin {

// Modems and multiplexers (the default) and the gateway (M).
std::string_view TableD();
TableDerivation TableMFromD();

// The level transmitter.
std::string_view TableL();

// The first valve positioner family and its block parameters.
std::string_view TableJ();
std::string_view ParameterTableQ();

// The second valve positioner family and its block parameters.
std::string_view TableK();
std::string_view ParameterTableP();

// The HART 6 positioner (G6) and its HART 5 form (G5).
std::string_view TableG6();
TableDerivation TableG5FromG6();

// The newer positioner, HART 6 (H6) and HART 5 (H5).
TableDerivation TableH6FromG6();
TableDerivation TableH5FromH6();

// The type code the lists give a parameter name in an address table; 0 when no list names it.
int ParameterType(AddressTableId table, std::string_view name);
// Names an address table holds although no row of its tables uses them (they can still be
// bound and read by name), and names it leaves out although its rows use them.
std::vector<std::string_view> ExtraParameterNames(AddressTableId table);
std::vector<std::string_view> LackingParameterNames(AddressTableId table);

}  // namespace kv::hartio::builtin
