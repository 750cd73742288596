/*
 * Defines construction and destruction out of line; the code goes straight to the base.
 */
#include "device/CKvHartDeviceException.h"

CKvHartDeviceException::CKvHartDeviceException(int code) : CKvDbException(code) {}

CKvHartDeviceException::~CKvHartDeviceException() = default;
