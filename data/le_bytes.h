#pragma once
// The data files' name for the little-endian field helpers of plat/core/bytes.h.
#include "plat/core/bytes.h"

namespace kv::le {

using plat::bytes::getBytes;
using plat::bytes::getF32;
using plat::bytes::getI16;
using plat::bytes::getI32;
using plat::bytes::getU16;
using plat::bytes::getU32;
using plat::bytes::getU8;
using plat::bytes::putBytes;
using plat::bytes::putF32;
using plat::bytes::putI16;
using plat::bytes::putI32;
using plat::bytes::putU16;
using plat::bytes::putU32;
using plat::bytes::putU8;

}  // namespace kv::le
