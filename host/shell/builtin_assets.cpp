/*
 * Finds an embedded asset by exact URL path with a linear scan and Brotli-decompresses it into a
 * buffer of its recorded size.
 */
#include "builtin_assets.h"

#include <brotli/decode.h>

namespace tolve {

std::optional<QByteArray> builtinAsset(const QString& urlPath) {
    const QByteArray wanted = urlPath.toUtf8();
    for (std::size_t i = 0; i < kBuiltinAssetCount; ++i) {
        const BuiltinAsset& asset = kBuiltinAssets[i];
        if (wanted != asset.path) continue;
        QByteArray bytes(static_cast<qsizetype>(asset.size), Qt::Uninitialized);
        std::size_t decodedSize = asset.size;
        const auto result = BrotliDecoderDecompress(asset.compressedSize, asset.data, &decodedSize,
                                                    reinterpret_cast<uint8_t*>(bytes.data()));
        // decodedSize comes back as the number of bytes written; any size other than the recorded
        // one counts as undecodable.
        if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != asset.size) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

}  // namespace tolve
