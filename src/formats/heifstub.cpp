// Stands in for the HEIF decoder until it joins this branch; removed when it does.
#include "failure.h"
#include "formatdecoders.h"

namespace brovanta::formats {

std::optional<OtherFormatHeader> ReadHeifHeader(const QByteArray&) {
    return std::nullopt;
}

DecodedImage DecodeHeif(const QByteArray&, std::int64_t) {
    throw Failure(QStringLiteral("HEIF decoding is not built in yet"));
}

}  // namespace brovanta::formats
