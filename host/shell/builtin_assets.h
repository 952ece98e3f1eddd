#pragma once
// The page's build output, compressed with Brotli into the binary by the build.

#include <cstddef>
#include <optional>

#include <QByteArray>
#include <QString>

namespace tolve {

struct BuiltinAsset {
    const char* path;  // URL path, "/index.html"
    const unsigned char* data;
    std::size_t compressedSize;
    std::size_t size;
};

// Defined in the generated table.
extern const BuiltinAsset kBuiltinAssets[];
extern const std::size_t kBuiltinAssetCount;

// The decompressed bytes of the asset at urlPath, or nullopt when there is none
// (or its data cannot be decoded).
std::optional<QByteArray> builtinAsset(const QString& urlPath);

}  // namespace tolve
