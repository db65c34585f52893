#include "core/yaml/line_clusters.h"

#include "core/text/grapheme.h"
#include "core/text/utf8.h"

#include <unicode/uchar.h>

namespace Core::MiniYAML {

void lineClusterBoundaries(std::string_view line, std::vector<std::size_t>& out) {
    out.clear();
    out.reserve(line.size() + 1);
    out.push_back(0);
    std::size_t i = 0;
    while (i < line.size()) {
        unsigned char byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x80) {
            // CR LF is the one ASCII pair that forms a single cluster.
            if (byte == '\r' && i + 1 < line.size() && line[i + 1] == '\n') break;
            out.push_back(++i);
            continue;
        }
        DecodedScalar d = decodeScalar(line, i);
        if (!d.valid) break;
        // A scalar of these classes never joins its neighbours (the pair rules need Extend,
        // ZWJ, SpacingMark, Prepend, Hangul or regional indicators on one side).
        auto gcb =
            u_getIntPropertyValue(static_cast<UChar32>(d.scalar), UCHAR_GRAPHEME_CLUSTER_BREAK);
        if (gcb != U_GCB_OTHER && gcb != U_GCB_CONTROL) break;
        i += d.length;
        out.push_back(i);
    }
    if (i < line.size()) graphemeBoundaries(line, out);
}

} // namespace Core::MiniYAML
