/*
 * Translates one English rating line. The first shape of kRatingLines that matches yields its
 * parts, and a known verdict part is translated as well. The translated shape is then filled with
 * the parts, which are wiped afterwards.
 */
#include "engine/unitRatingTexts.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "support/unitSecureWipe.h"
#include "support/unitTextShapes.h"

namespace kestrix {

std::string TranslateRatingLine(std::string_view line, const TRatingTranslator& translate)
{
    for (const char* shape : kRatingLines) {
        std::optional<std::vector<std::string>> parts = MatchShape(shape, line);
        if (!parts) {
            continue;
        }
        // Only a verdict found in kVerdictTexts is translated; any other part stays as matched.
        if (std::string_view(shape) == kVerdictLine) {
            std::string& verdict = parts->front();
            const auto known =
                std::find_if(std::begin(kVerdictTexts), std::end(kVerdictTexts),
                             [&verdict](const char* text) { return verdict == text; });
            if (known != std::end(kVerdictTexts)) {
                verdict = translate("kestrix::Verdicts", *known);
            }
        }
        std::string translated = FillPlaceholders(translate("kestrix::Findings", shape), *parts);
        for (std::string& part : *parts) {
            WipeString(part);  // a piece of the password
        }
        return translated;
    }
    return std::string(line);
}

}  // namespace kestrix
