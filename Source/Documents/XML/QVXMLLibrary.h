#pragma once

namespace quilvane {

// The process-wide state of the XML and XSLT libraries. No external function may run during either call.

void InitialiseLibXSLT();
void CleanupLibXSLT();

} // namespace quilvane
