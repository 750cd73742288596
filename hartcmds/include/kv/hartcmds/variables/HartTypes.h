#pragma once
// HART data type codes of the device variables. A definition names a type by its token
// ("H_UCHAR", "H_ARRAY+16"); the "+n" forms add their element count n to the base code (n below
// 50 for H_ARRAY and H_INTARR, below 100 for H_ASCII). CKvHartVariable holds the table that
// maps codes to storages, sizes, limits and texts.

#include <cstdint>

constexpr std::int32_t H_CHAR = 1;
constexpr std::int32_t H_INT = 2;
constexpr std::int32_t H_INT3 = 3;
constexpr std::int32_t H_FLOAT = 4;
constexpr std::int32_t H_INT4 = 5;
constexpr std::int32_t H_UCHAR = 9;
constexpr std::int32_t H_UINT = 10;
constexpr std::int32_t H_UINT3 = 11;
constexpr std::int32_t H_UINT4 = 13;
constexpr std::int32_t H_ARRAY = 100;
constexpr std::int32_t H_INTARR = 150;
constexpr std::int32_t H_ASCII = 200;

// The side of a command a count applies to: 0 the request, 1 the response; any other value
// counts as the request.
using ReqOrRsp = std::int32_t;
constexpr ReqOrRsp kRequestSide = 0;
constexpr ReqOrRsp kResponseSide = 1;
