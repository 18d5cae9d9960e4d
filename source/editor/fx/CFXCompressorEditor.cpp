#include "source/editor/fx/CFXCompressorEditor.h"

#include "source/fx/effects/CFXCompressor.h"

namespace Merra {

CFXCompressorEditor::CFXCompressorEditor(CFXCompressor* effect) : CFXGenericEditor(effect), compressor_(effect) {}

void CFXCompressorEditor::onTimer()
{
    if (!compressor_)
        return;
    compressor_->takeMeterPeaks(&peakLeft_, &peakRight_);
    gain_ = compressor_->getCore().getCurrentGain();
}

}  // namespace Merra
