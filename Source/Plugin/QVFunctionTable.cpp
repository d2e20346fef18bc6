#include "Plugin/QVFunctionTable.h"

#include "Functions/QVCipherFunctions.h"
#include "Functions/QVContainerFunctions.h"
#include "Functions/QVDebugFunctions.h"
#include "Functions/QVEncodingFunctions.h"
#include "Functions/QVFileFunctions.h"
#include "Functions/QVJSONFunctions.h"
#include "Functions/QVMachineFunctions.h"
#include "Functions/QVMailFunctions.h"
#include "Functions/QVMediaFunctions.h"
#include "Functions/QVOAuthFunctions.h"
#include "Functions/QVPluginFunctions.h"
#include "Functions/QVRegularExpressionFunctions.h"
#include "Functions/QVSQLFunctions.h"
#include "Functions/QVScriptFunctions.h"
#include "Functions/QVStorageFunctions.h"
#include "Functions/QVTransferFunctions.h"
#include "Functions/QVValueListFunctions.h"
#include "Functions/QVVectorFunctions.h"
#include "Functions/QVXMLFunctions.h"

namespace quilvane {

namespace {

using enum QVFileMakerPlugin::Visibility;

// Databases store the IDs and users see the prototypes, so both stay exactly as they are, uneven spacing included.
// clang-format off
constexpr QVFileMakerPlugin::Function kFunctions[] = {
    // The plug-in itself
    {102, "QV_Version", 0, 0, kShown, QV_Version},
    {103, "QV_VersionAutoUpdate", 0, 0, kShown, QV_VersionAutoUpdate},
    {kGetLastErrorID, "QV_GetLastError", 0, 0, kShown, QV_GetLastError},
    {kGetLastDDLErrorID, "QV_GetLastDDLError", 0, 0, kShown, QV_GetLastError},

    // Not offered without a desktop
    {105, "QV_ClipboardGetText ( format )", 1, 1, kHidden, QV_NotImplemented},
    {106, "QV_ClipboardSetText ( text ; format )", 2, 2, kHidden, QV_NotImplemented},
    {135, "QV_ClipboardGetFile ( format {; fileName } )", 1, 2, kHidden, QV_NotImplemented},
    {136, "QV_ClipboardSetFile ( fileData ; format )", 2, 2, kHidden, QV_NotImplemented},
    {124, "QV_OpenURL ( url )", 1, 1, kHidden, QV_NotImplemented},
    {160, "QV_PreferenceSet ( key ; value {; domain } )", 2, 3, kHidden, QV_NotImplemented},
    {161, "QV_PreferenceGet ( key {; domain } )", 1, 2, kHidden, QV_NotImplemented},
    {162, "QV_PreferenceDelete ( key {; domain } )", 1, 2, kHidden, QV_NotImplemented},
    {600, "QV_EvaluateJavaScript ( javaScript )", 1, 1, kHidden, QV_NotImplemented},
    {150, "QV_ScriptExecute ( scriptName {; fileName ; parameter } )", 1, 3, kShown, QV_NotImplemented},
    {137, "QV_GetSystemDrive", 0, 0, kShown, QV_NotImplemented},
    {104, "QV_ClipboardFormats", 0, 0, kHidden, QV_NotImplemented},
    {112, "QV_FileSelectDialog ( prompt {; inFolderPath } )", 1, 2, kHidden, QV_NotImplemented},
    {113, "QV_FolderSelectDialog ( prompt {; inFolderPath } )", 1, 2, kHidden, QV_NotImplemented},
    {230, "QV_FileSaveDialog ( prompt {; fileName ; inFolder } )", 1, 3, kHidden, QV_NotImplemented},
    {114, "QV_DialogDisplay ( title ; message ; defaultButton {; cancelButton ; alternateButton } )", 3, 5, kHidden, QV_NotImplemented},
    {125, "QV_FileOpen ( path )", 1, 1, kHidden, QV_NotImplemented},
    {157, "QV_DialogProgress ( title ; description {; maximum } )", 2, 3, kHidden, QV_NotImplemented},
    {158, "QV_DialogProgressUpdate ( number {; description } )", 1, 2, kHidden, QV_NotImplemented},

    // Files
    {107, "QV_FolderCreate ( path )", 1, 1, kShown, QV_FolderCreate},
    {108, "QV_FileDelete ( path )", 1, 1, kShown, QV_FileDelete},
    {109, "QV_FileExists ( path )", 1, 1, kShown, QV_FileExists},
    {126, "QV_FileSize ( path )", 1, 1, kShown, QV_FileSize},
    {127, "QV_FileModificationTimestamp ( path )", 1, 1, kShown, QV_FileModificationTimestamp},
    {110, "QV_FileReadText ( pathOrContainer {; start; to; eolChar } )", 1, 4, kShown, QV_FileReadText},
    {111, "QV_FileWriteText ( path ; text {; appendBoolean } )", 2, 3, kShown, QV_FileWriteText},
    {140, "QV_WriteTextFileToContainer_Deprecated ( filename ; text {; append} )", 2, 3, kHidden, QV_WriteTextFileToContainer_Deprecated},
    {117, "QV_StripInvalidUTF16CharactersFromXMLFile ( path ; { resultPath } )", 1, 2, kHidden, QV_StripInvalidUTF16CharactersFromXMLFile},
    {176, "QV_ExportFieldContents ( field {; outputPath } )", 1, 2, kShown, QV_ExportFieldContents},
    {177, "QV_FileImport ( path {; compressBoolean } )", 1, 2, kShown, QV_FileImport},
    {178, "QV_FilePatternCount ( path ; searchText )", 2, 2, kShown, QV_FilePatternCount},
    {118, "QV_FileMove ( fromPath ; toPath )", 2, 2, kShown, QV_FileMove},
    {119, "QV_FileCopy ( fromPath ; toPath )", 2, 2, kShown, QV_FileCopy},
    {121, "QV_FileListFolder ( path {; type ; includeSubdirBoolean ; useFullPathBoolean ; includeHiddenBoolean } )", 1, 5, kShown, QV_FileListFolder},
    {3000, "QV_FileTypeAll", 0, 0, kShown, QV_NumericConstants},
    {3001, "QV_FileTypeFile", 0, 0, kShown, QV_NumericConstants},
    {3002, "QV_FileTypeFolder", 0, 0, kShown, QV_NumericConstants},

    // XML
    {kXSLTApplyID, "QV_XSLTApply ( xmlPath ; xsltText ; outputPath )", 3, 3, kShown, QV_XSLTApply},
    {200, "QV_XSLT_ApplyInMemory ( xmlText ; xsltText )", 2, 2, kShown, QV_XSLTApply},
    {201, "QV_XPath ( xmlText ; xpathText {; namespaceListText ; asTextBoolean } )", 2, 4, kShown, QV_XPath},
    {kXPathAllID, "QV_XPathAll ( xmlText ; xpathText {; namespaceListText } )", 2, 3, kShown, QV_XPath},
    {210, "QV_XMLStripNodes ( inputPath ; outputPath ; nodeNames )", 3, 3, kHidden, QV_XMLStripNodes},
    {211, "QV_XMLParse ( pathOrXMLText )", 1, 1, kShown, QV_XMLParse},
    {212, "QV_SplitQVFileNodes ( path )", 1, 1, kHidden, QV_SplitQVFileNodes},
    {213, "QV_XMLValidate ( xml ; schema )", 2, 2, kShown, QV_XMLValidate},
    {214, "QV_XML_Canonical ( xml )", 1, 1, kShown, QV_XML_Canonical},

    // Script variables
    {116, "QV_ExtractScriptVariables ( calculationText { ; variablePrefix } )", 1, 2, kHidden, QV_ExtractScriptVariables},

    // Dialog buttons
    {1001, "QV_OKButton", 0, 0, kShown, QV_NumericConstants},
    {1002, "QV_CancelButton", 0, 0, kShown, QV_NumericConstants},
    {1003, "QV_AlternateButton", 0, 0, kShown, QV_NumericConstants},

    // Shell and SQL
    {1120, "QV_ExecuteSystemCommand ( command { ; timeout } )", 1, 2, kShown, QV_ExecuteSystemCommand},
    {151, "QV_FileMakerSQL ( sqlStatement {; columnSeparator ; rowSeparator ; databaseName } )", 1, 4, kShown, QV_FileMakerSQL},

    // Containers
    {250, "QV_ContainerIsCompressed ( containerField )", 1, 1, kShown, QV_ContainerIsCompressed},
    {251, "QV_ContainerCompress ( data {; filename } )", 1, 2, kShown, QV_ContainerCompress},
    {252, "QV_ContainerUncompress ( gzip_data {; filename } )", 1, 2, kShown, QV_ContainerUncompress},
    {253, "QV_ContainerListTypes ( container )", 1, 1, kShown, QV_ContainerListTypes},
    {254, "QV_ContainerGetType ( container ; type )", 2, 2, kShown, QV_ContainerGetType},
    {260, "QV_Gzip ( data {; filename } )", 1, 2, kShown, QV_Gzip},
    {261, "QV_UnGzip ( gzip_data {; filename } )", 1, 2, kShown, QV_UnGzip},

    // JSON
    {300, "QV_JSONPath_Deprecated ( json ; path )", 2, 2, kHidden, QV_JSONPath_Deprecated},
    {301, "QV_JSON_Error_Description_Deprecated", 0, 0, kHidden, QV_JSON_Error_Description_Deprecated},
    {302, "QV_JSON_ArraySize ( json {; path } )", 1, 2, kShown, QV_JSON_ArraySize},
    {303, "QV_JSON_Encode_Deprecated ( key {; value ; type } )", 1, 3, kHidden, QV_JSON_Encode_Deprecated},

    // Downloads
    {152, "QV_HTTP_GET ( url {; filename ; username ; password } )", 1, 4, kShown, QV_HTTP_GET},
    {156, "QV_HTTP_GET_File ( url ; path {; username ; password } )", 2, 4, kShown, QV_HTTP_GET_File},

    // Zip archives
    {170, "QV_Unzip ( archivePath {; outputFolderPath } )", 1, 2, kShown, QV_Unzip},
    {171, "QV_Zip ( fileList {; archiveFilePath } )", 1, 2, kShown, QV_Zip},

    // Encodings
    {172, "QV_Base64_Decode_Deprecated ( text {; name } )", 1, 2, kHidden, QV_Base64_Decode_Deprecated},
    {173, "QV_Base64_Encode_Deprecated ( data )", 1, 1, kHidden, QV_Base64_Encode_Deprecated},
    {174, "QV_SetTextEncoding ( { encoding } )", 0, 1, kShown, QV_SetTextEncoding},
    {kBase64URLEncodeID, "QV_Base64_URL_Encode_Deprecated ( data )", 1, 1, kHidden, QV_Base64_Encode_Deprecated},

    // JPEG
    {270, "QV_JPEG_Recompress_Deprecated ( jpeg {; compressionLevel ; width ; height } )", 1, 4, kHidden, QV_JPEGRecompress},
    {kJPEGRecompressID, "QV_JPEGRecompress ( jpeg {; compressionLevel ; scale } )", 1, 3, kShown, QV_JPEGRecompress},

    // Variables and stacks
    {kVariableSetID, "QV_VariableSet ( name ; { value } )", 2, 2, kShown, QV_Variable},
    {kVariableGetID, "QV_VariableGet ( name )", 1, 1, kShown, QV_Variable},
    {kStackPushID, "QV_StackPush ( name ; value )", 2, 2, kShown, QV_Stack},
    {kStackPopID, "QV_StackPop ( name )", 1, 1, kShown, QV_Stack},
    {kStackCountID, "QV_StackCount ( name )", 1, 1, kShown, QV_Stack},
    {kStackDeleteID, "QV_StackDelete ( name )", 1, 1, kShown, QV_Stack},

    // Ciphers and signatures
    {500, "QV_Encrypt_AES ( key ; text )", 2, 2, kShown, QV_Encrypt_AES},
    {501, "QV_Decrypt_AES ( key ; text )", 2, 2, kShown, QV_Decrypt_AES},
    {502, "QV_SignatureGenerateRSA ( data ; privateKey {; privateKeyPassword ; algorithm; fileNameWithExtension } )", 2, 5, kShown, QV_SignatureGenerateRSA},
    {503, "QV_SignatureVerifyRSA ( data ; publicKey ; signature {; algorithm } )", 3, 4, kShown, QV_SignatureVerifyRSA},
    {504, "QV_CipherEncrypt ( cipher ; data ; key ; iv {; padding ; fileNameWithExtension } )", 3, 6, kShown, QV_CipherEncrypt},
    {505, "QV_CipherDecrypt ( cipher ; encryptedData ; key ; iv {; padding ; fileNameWithExtension } )", 3, 6, kShown, QV_CipherDecrypt},

    // Transfers
    {kHTTPPostID, "QV_HTTP_POST ( url ; parameters {; username ; password ; filename } )", 2, 5, kShown, QV_HTTP_POST_PUT_PATCH},
    {184, "QV_HTTP_DELETE ( url {; username ; password } )", 1, 3, kShown, QV_HTTP_DELETE},
    {kHTTPPutFileID, "QV_HTTP_PUTFile ( url ; path {; username ; password } )", 2, 4, kShown, QV_HTTP_POST_PUT_PATCH},
    {188, "QV_HTTP_PUTData ( url ; data {; username ; password } )", 2, 4, kShown, QV_HTTP_POST_PUT_PATCH},
    {181, "QV_HTTP_ResponseCode", 0, 0, kShown, QV_HTTP_ResponseCode},
    {182, "QV_HTTP_ResponseHeaders ( { header } )", 0, 1, kShown, QV_HTTP_ResponseHeaders},
    {kHTTPSetCustomHeaderID, "QV_HTTP_SetCustomHeader ( { header ; value } )", 0, 2, kShown, QV_Net_Set_Header},
    {186, "QV_HTTP_SetProxy ( proxy {; port ; username ; password } )", 1, 4, kShown, QV_HTTP_SetProxy},
    {187, "QV_CurlSetOption ( { option ; value } )", 0, 2, kShown, QV_CurlSetOption},
    {190, "QV_CurlTrace", 0, 0, kShown, QV_CurlTrace},
    {191, "QV_FTP_Delete ( url {; username ; password } )", 1, 3, kShown, QV_FTP_Delete},
    {kHTTPPatchID, "QV_HTTP_PATCH ( url ; parameters {; username ; password } )", 2, 4, kShown, QV_HTTP_POST_PUT_PATCH},

    // Digests
    {154, "QV_MessageDigest ( text {; algorithm ; encoding } )", 1, 3, kShown, QV_MessageDigest},
    {2001, "QV_MessageDigestAlgorithm_MD5", 0, 0, kShown, QV_NumericConstants},
    {2002, "QV_MessageDigestAlgorithm_SHA256", 0, 0, kShown, QV_NumericConstants},
    {2004, "QV_MessageDigestAlgorithm_MDC2", 0, 0, kShown, QV_NumericConstants},
    {2006, "QV_MessageDigestAlgorithm_SHA", 0, 0, kShown, QV_NumericConstants},
    {2007, "QV_MessageDigestAlgorithm_SHA1", 0, 0, kShown, QV_NumericConstants},
    {2008, "QV_MessageDigestAlgorithm_SHA224", 0, 0, kShown, QV_NumericConstants},
    {2009, "QV_MessageDigestAlgorithm_SHA384", 0, 0, kShown, QV_NumericConstants},
    {2010, "QV_MessageDigestAlgorithm_SHA512", 0, 0, kShown, QV_NumericConstants},
    {550, "QV_HMAC_Deprecated ( text ; key {; algorithm ; outputEncoding ; inputEncoding } )", 2, 5, kHidden, QV_HMAC_Deprecated},

    // Debug report
    {134, "QV_DebugInformation", 0, 0, kShown, QV_DebugInformation},

    // Encodings of a digest
    {4001, "QV_Encoding_Hex", 0, 0, kShown, QV_NumericConstants},
    {4002, "QV_Encoding_Base64", 0, 0, kShown, QV_NumericConstants},

    // Time
    {kTimeCurrentMillisecondsID, "QV_TimeCurrentMilliseconds", 0, 0, kShown, QV_TimeFunctions},
    {kTimeUTCMillisecondsID, "QV_TimeUTCMilliseconds", 0, 0, kShown, QV_TimeFunctions},
    {kTimeZoneOffsetID, "QV_TimeZoneOffset", 0, 0, kShown, QV_TimeFunctions},

    // Value lists
    {350, "QV_ValuesUnique ( listOfValues {; caseSensitiveBoolean } )", 1, 2, kShown, QV_ValuesUnique},
    {351, "QV_ValuesFilterOut ( textToFilter ; filterValues {; caseSensitiveBoolean } )", 2, 3, kShown, QV_ValuesFilterOut},
    {352, "QV_ValuesContainsDuplicates ( listOfValues  {; caseSensitiveBoolean } )", 1, 2, kShown, QV_ValuesContainsDuplicates},
    {353, "QV_ValuesSort ( listOfValues {; ascendingBoolean ; type } )", 1, 3, kShown, QV_ValuesSort},
    {354, "QV_ValuesTimesDuplicated ( listOfValues ; numberOfTimes )", 2, 2, kShown, QV_ValuesTimesDuplicated},
    {355, "QV_ValuesTrim ( listOfValues )", 1, 1, kShown, QV_ValuesTrim},

    // Uploads and mail
    {189, "QV_FTP_Upload ( url ; data {; username ; password } )", 2, 4, kShown, QV_FTP_Upload},
    {400, "QV_SMTPServer ( server { ; port ; username ; password } )", 1, 4, kShown, QV_SMTPServer},
    {401, "QV_SMTPSend ( from ; to ; subject ; text { ; cc ; bcc ; replyTo ; html ; attachments } )", 4, 9, kShown, QV_SMTPSend},
    {402, "QV_SMTPAddAttachment ( { attachment ; contentType } )", 0, 2, kShown, QV_SMTPAddAttachment},
    {403, "QV_SMTPSetHeader ( { header ; value } )", 0, 2, kShown, QV_Net_Set_Header},

    // Xero
    {330, "QV_XeroSetTokens_Deprecated ( consumer_key ; private_key )", 2, 2, kHidden, QV_XeroSetTokens_Deprecated},
    {331, "QV_XeroGenerateKeys_Deprecated ( organisation {; organisationalUnit ; country ; state ; suburb ; domain ; emailAddress } )", 1, 7, kHidden, QV_XeroGenerateKeys_Deprecated},

    // Arrays
    {650, "QV_ArraySetFromValueList ( valueList {; retainEmptyBoolean } )", 1, 2, kShown, QV_ArraySetFromValueList},
    {651, "QV_ArrayGetSize ( array )", 1, 1, kShown, QV_ArrayGetSize},
    {652, "QV_ArrayGetValue ( array ; valueNumber )", 2, 2, kShown, QV_ArrayGetValue},
    {653, "QV_ArrayDelete ( array )", 1, 1, kShown, QV_ArrayDelete},
    {654, "QV_ArrayFind ( array ; value )", 2, 2, kShown, QV_ArrayFind},
    {655, "QV_ArrayChangeValue ( array ; valueNumber ; newValue )", 3, 3, kShown, QV_ArrayChangeValue},

    // Container conversion and PDF
    {700, "QV_ConvertContainer ( field {; type ; width ; height } )", 1, 4, kShown, QV_ConvertContainer},
    {750, "QV_PDFAppend ( pdfPathOrContainer ; appendPathOrContainer {; destinationPath } )", 2, 3, kShown, QV_PDFAppend},
    {751, "QV_PDFPageCount ( pdfPathOrContainer )", 1, 1, kShown, QV_PDFPageCount},
    {752, "QV_PDFGetPages ( pdfPathOrContainer ; newPDFPath ; fromPageNum {; toPageNum } )", 3, 4, kShown, QV_PDFGetPages},

    // Script steps
    {850, "QV_ScriptStepInstall ( name ; definitionXML ; id ; description ; calculation )", 5, 5, kShown, QV_ScriptStepInstall, 57},
    {851, "QV_ScriptStepRemove ( scriptStepId )", 1, 1, kShown, QV_ScriptStepRemove, 57},
    {852, "QV_ScriptStepPerform ( scriptStepId )", 1, 1, kShown, QV_ScriptStepPerform, 57},

    // Odds and ends
    {800, "QV_XOR ( text ; xorWith )", 2, 2, kShown, QV_XOR},
    {240, "QV_RegularExpression ( text ; expression {; options ; replaceString } )", 2, 4, kShown, QV_RegularExpression},
    {159, "QV_Pause ( milliseconds )", 1, 1, kShown, QV_Pause},
    {900, "QV_VectorDotProduct ( a ; b )", 2, 2, kShown, QV_VectorDotProduct},
    {901, "QV_VectorEuclideanDistance ( a ; b )", 2, 2, kShown, QV_Vector_EuclideanDistance},
    {950, "QV_GetMachineName", 0, 0, kShown, QV_GetMachineName},
    {321, "QV_OAuthRequestAccessToken_Deprecated ( url ; consumer_key ; consumer_secret ; request_key ; request_secret )", 3, 5, kHidden, QV_OAuthRequestAccessToken_Deprecated},
};
// clang-format on

} // namespace

std::span<const QVFileMakerPlugin::Function> FunctionTable()
{
    return kFunctions;
}

} // namespace quilvane
