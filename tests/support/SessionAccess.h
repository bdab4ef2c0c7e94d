#pragma once
// A test's way to set up the session's project or records in one line,
// where going through the editor or a file would only repeat other tests.

#include "session/DeskSession.h"

namespace velkor::test {

struct TSessionAccess {
    static TProjectDocument& Document(TDeskSession& session) { return session.document_; }
    static TRecordStore& Records(TDeskSession& session) { return session.records_; }
};

inline TProjectDocument& WritableDocument(TDeskSession& session) {
    return TSessionAccess::Document(session);
}

inline TRecordStore& WritableRecords(TDeskSession& session) {
    return TSessionAccess::Records(session);
}

}  // namespace velkor::test
