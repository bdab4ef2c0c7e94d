#pragma once
// Why a document read with CXmlLoad cannot be used. Project and record files
// break in the same ways; each kind instantiates the codes with its own
// failure domain, so that a project's code never equals a record's.

#include "fileio/Failure.h"

namespace velkor {

template <FailureDomain Kind>
struct TDocumentDamage {
    enum class Code {
        WrongKind = 1,    // no declaration on the first line, or another kind's root
        HoldsNothing,     // the document ends before any element
        EndsEarly,        // the file ends before its root element closes
        MoreAfterEnd,     // elements follow the root's closing tag
        StrayClose,       // Argument: a closing tag with nothing open to close
        NotAWholeNumber,  // Argument: an integer element whose text is no number
    };
    friend constexpr FailureDomain DomainOf(Code) { return Kind; }

    // The English text of a damage that reads alike in every kind, "%s"
    // where the element goes; null for the damages that name the kind.
    friend constexpr const char* CommonDamageText(Code damage) {
        if (damage == Code::StrayClose) return "%s closes an element that was never opened";
        if (damage == Code::NotAWholeNumber) return "the element %s does not hold a whole number";
        return nullptr;
    }
};

}  // namespace velkor
