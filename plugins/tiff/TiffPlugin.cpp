// The TIFF import plug-in's exports.
#include "plugins/common/SpiEntries.h"
#include "plugins/tiff/TiffDecoder.h"

SPI_DEFINE_EXPORTS(TiffFormat())
