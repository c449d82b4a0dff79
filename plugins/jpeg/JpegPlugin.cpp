// The JPEG import plug-in's exports.
#include "plugins/common/SpiEntries.h"
#include "plugins/jpeg/JpegDecoder.h"

SPI_DEFINE_EXPORTS(JpegFormat())
