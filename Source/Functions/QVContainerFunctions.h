#pragma once

// Looking into containers, and compressing them.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_ContainerIsCompressed;
ExternalFunction QV_ContainerCompress;
ExternalFunction QV_ContainerUncompress;
ExternalFunction QV_ContainerListTypes;
ExternalFunction QV_ContainerGetType;
ExternalFunction QV_Gzip;
ExternalFunction QV_UnGzip;

} // namespace quilvane
