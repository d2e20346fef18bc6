#pragma once

#include "Core/QVError.h"
#include "Documents/XML/QVXMLScope.h"

namespace quilvane {

/// No such name, attribute or attribute index.
inline constexpr int kXMLValueMissing = -2;

/// The code is the XML library's, the system's error number, kXMLValueMissing or -1.
struct QVXMLReaderInterface_Exception : QVCoded_Exception {
    explicit QVXMLReaderInterface_Exception(int code) : QVCoded_Exception("QVXMLReaderInterface_Exception", code) {}
};

/// The base of the reader and the writer. Each is a QVXMLScope for as long as it lives, so it belongs on the stack.
class QVXMLReaderInterface {
protected:
    /// The code of the thread's error record, which is then cleared; or `fallback` when there is none.
    static int last_error(int fallback)
    {
        const auto* error = xmlGetLastError();
        const int code = error ? error->code : fallback;
        xmlResetLastError();
        return code;
    }

    /// Passes on the library's answer, unless that is a failure.
    static int checked(int answer)
    {
        if (answer < 0)
            throw QVXMLReaderInterface_Exception(last_error(-1));
        return answer;
    }

    QVXMLScope scope_;
};

} // namespace quilvane
