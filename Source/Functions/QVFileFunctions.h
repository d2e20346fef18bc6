/*
 * Declares the host-callable functions for files and folders, grouped into operations on paths,
 * questions about them, text content, exchange with fields and containers, and archives.
 */
#pragma once

// Files, folders and zip archives.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_FolderCreate;
ExternalFunction QV_FileDelete;
ExternalFunction QV_FileMove;
ExternalFunction QV_FileCopy;

ExternalFunction QV_FileExists;
ExternalFunction QV_FileSize;
ExternalFunction QV_FileModificationTimestamp;
ExternalFunction QV_FileListFolder;

ExternalFunction QV_FileReadText;
ExternalFunction QV_FileWriteText;
// Unlike its neighbours this one hands its text back as a named container file and writes nothing
// to disk.
ExternalFunction QV_WriteTextFileToContainer_Deprecated;
ExternalFunction QV_FilePatternCount;
ExternalFunction QV_StripInvalidUTF16CharactersFromXMLFile;

ExternalFunction QV_ExportFieldContents;
ExternalFunction QV_FileImport;

ExternalFunction QV_Zip;
ExternalFunction QV_Unzip;

} // namespace quilvane
