// The WebP import plug-in's exports.
#include "plugins/common/SpiEntries.h"
#include "plugins/webp/WebpDecoder.h"

SPI_DEFINE_EXPORTS(WebpFormat())
