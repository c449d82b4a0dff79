// The GIF import plug-in's exports.
#include "plugins/common/SpiEntries.h"
#include "plugins/gif/GifDecoder.h"

SPI_DEFINE_EXPORTS(GifFormat())
