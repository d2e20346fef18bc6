/*
 * Holds a table of short scripts, each with a calculation that has to give the same text as the
 * script's last step. Workplace runs the steps in order in one session: a step of the form $name =
 * ... stores a variable for later ones, and the expected calculation comes last, so it can use
 * them too. ThreadsTest starts the list at different places, user 7 at index 14 in the third
 * round, so no entry may rely on an earlier one. HostileArgumentsTest takes its good parameters
 * from here and reports a function with parameters that no entry calls, unless it shares the body
 * of QV_OpenURL.
 */
#include "Whole/Examples.h"

namespace quilvane::test {

// The table is built once, at the first call, even if several threads make it together, and is
// then shared read-only. Only the last step's value is compared, so an earlier result counts only
// if a variable carries it there. For user 0 the array entry joins 1 for the array, 2 for its
// size, 2 for the place of t0 and t0 itself; deleting adds no text, which makes 122t0. The text
// file entry sets the encoding back to UTF-8 before it ends, so that later entries do not inherit
// it. A text containing )" needs a raw string delimiter, here x.
const std::vector<Example>& Examples()
{
    // clang-format off
    static const std::vector<Example> examples = {
        {"the plug-in",
         {R"(QV_Version & QV_VersionAutoUpdate & QV_OKButton & QV_GetLastError & QV_GetLastDDLError)"},
         R"("4.1.404010404100")"},
        {"value lists",
         {R"($list = QV_ValuesTrim ( " b¶" & $me & " ¶B¶b" ))",
          R"($list = QV_ValuesSort ( QV_ValuesFilterOut ( $list ; "B" ; True ) ; False ; False ))",
          R"(QV_ValuesUnique ( $list ; True ) & QV_ValuesContainsDuplicates ( $list ; True )
             & QV_ValuesTimesDuplicated ( $list ; 2 ))"},
         R"($me & "¶b1b")"},
        {"arrays",
         {R"($array = QV_ArraySetFromValueList ( "a¶b" ; True ))",
          R"(QV_ArrayChangeValue ( $array ; 2 ; $me ))",
          R"($array & QV_ArrayGetSize ( $array ) & QV_ArrayFind ( $array ; $me ) & QV_ArrayGetValue ( $array ; 2 )
             & QV_ArrayDelete ( $array ))"},
         R"("122" & $me)"},
        {"variables and stacks",
         {R"(QV_VariableSet ( "v" ; $me ) & QV_StackPush ( "s" ; "first" ) & QV_StackPush ( "s" ; $me ))",
          R"(QV_VariableGet ( "v" ) & QV_StackPop ( "s" ) & QV_StackCount ( "s" ) & QV_StackDelete ( "s" ))"},
         R"($me & $me & 1)"},
        {"regular expressions and vectors",
         {R"x(QV_RegularExpression ( "a1¶b2" ; "([a-z])[0-9]" ; "gv" ; "$1" & $me )
              & QV_VectorDotProduct ( "1¶2" ; "3¶4" ) & QV_VectorEuclideanDistance ( "0¶0" ; "3¶4" ))x"},
         R"("a" & $me & "¶b" & $me & 115)"},
        {"script steps",
         {R"(QV_ScriptStepInstall ( "Echo" ; "<step/>" ; $number ; "Echoes" ; "\"###0###\" & ###1###" ))",
          R"(Step ( $number ; $me ; 7 ) & QV_ScriptStepRemove ( $number )
             & QV_ExtractScriptVariables ( "$a + \"$b\" /* $c */" ; "$" ))"},
         R"($me & "7$a")"},
        {"a step called as a function",
         {R"(QV_ScriptStepInstall ( "Twice" ; "" ; 852 ; "" ; "2 * ###0###" ) & QV_ScriptStepPerform ( $number ))"},
         R"(2 * $number)"},
        {"SQL",
         {R"x(QV_FileMakerSQL ( "CREATE TABLE IF NOT EXISTS " & $me & " ( a )" ))x",
          R"(QV_FileMakerSQL ( "SELECT 1, '" & $me & "'" ; "," ; ";" ; "Main" ))"},
         R"("1," & $me)"},
        {"the machine",
         {R"(QV_TimeCurrentMilliseconds & QV_TimeUTCMilliseconds & QV_TimeZoneOffset & QV_GetMachineName)",
          R"(QV_Pause ( 1 ) & QV_ExecuteSystemCommand ( "printf " & $me ; 60000 ))"},
         R"($me)"},
        {"text files",
         {R"($path = $me & "/é.txt")",
          R"(QV_SetTextEncoding ( $encoding ))",
          R"(QV_FileWriteText ( $path ; "é¶" ; False ) & QV_FileWriteText ( $path ; $me & "¶" ; True ))",
          R"($read = QV_FileReadText ( $path ; 0 ; 1 ; ¶ ) & QV_FileSize ( $path ) & QV_FilePatternCount ( $path ; "é" ))",
          R"(QV_SetTextEncoding ( "UTF-8" ))",
          R"($read)"},
         R"($me & ¶ & 5 * $character_size & 1)"},
        {"folders",
         {R"($folder = $me & "/folder")",
          R"(QV_FolderCreate ( $folder ) & QV_FileCopy ( "photo.jpg" ; $folder & "/a" ))",
          R"(QV_FileMove ( $folder & "/a" ; $folder & "/" & $me ) & QV_FileModificationTimestamp ( $folder ))",
          R"(QV_FileListFolder ( $folder ; QV_FileTypeAll ; True ; False ; True ) & QV_FileDelete ( $folder )
             & QV_FileExists ( $folder ))"},
         R"("/" & $me & "00")"},
        {"containers",
         {R"($file = QV_WriteTextFileToContainer_Deprecated ( "a.txt" ; "x¶" & $me ; False ))",
          R"($file = QV_ContainerCompress ( QV_UnGzip ( QV_Gzip ( $file ; "a.gz" ) ; "a.txt" ) ; "a.txt" ))",
          R"($file = QV_FileImport ( QV_ExportFieldContents ( $file ; $me & "/a.txt" ) ; True ))",
          R"($plain = QV_ConvertContainer ( QV_ContainerUncompress ( $file ; "b" ) ; "PNGf" ; 1 ; 2 ))",
          R"(QV_ContainerIsCompressed ( $file ) & QV_ContainerListTypes ( $plain )
             & QV_ContainerGetType ( $plain ; "SIZE" ) & QV_FileReadText ( $file ; 2 ; 2 ; ¶ ))"},
         R"("1FNAM¶SIZE¶PNGf1¶2" & $me)"},
        {"zip",
         {R"(QV_FileWriteText ( $me & "/packed/a" ; $me ))",
          R"(QV_Zip ( $me & "/packed" ; $me & "/a.zip" ) & QV_Unzip ( $me & "/a.zip" ; $me & "/out" ))",
          R"(QV_FileReadText ( $me & "/out/packed/a" ))"},
         R"($me)"},
        {"JPEG",
         {R"($half = QV_JPEGRecompress ( QV_FileImport ( "photo.jpg" ) ; 50 ; .5 ))",
          R"(QV_ContainerGetType ( QV_JPEG_Recompress_Deprecated ( $half ; 50 ; 16 ; 16 ) ; "SIZE" ))"},
         R"("16¶8")"},
        {"PDF",
         {R"($pdf = QV_FileImport ( "page.pdf" ))",
          R"(QV_PDFAppend ( QV_PDFAppend ( $pdf ; "page.pdf" ) ; $pdf ; $me & "/a.pdf" ))",
          R"(QV_PDFPageCount ( QV_PDFGetPages ( $me & "/a.pdf" ; "" ; 2 ; 3 ) ))"},
         R"(2)"},
        {"XML texts",
         {R"($xml = "<a><b c='1'>" & $me & "</b></a>")",
          R"(QV_XMLParse ( $xml ) & QV_XMLValidate ( $xml ; QV_FileReadText ( "a.xsd" ) )
             & QV_XSLT_ApplyInMemory ( $xml ; QV_FileReadText ( "text.xsl" ) ) & QV_XML_Canonical ( $xml )
             & QV_XPath ( $xml ; "//b" ; "n=urn:n" ; True ) & QV_XPathAll ( $xml ; "//@c" ; "" ))"},
         R"($me & "<a><b c=\"1\">" & $me & "</b></a>" & $me & 1)"},
        {"XML messages",
         {R"x(QV_RegularExpression ( QV_XMLParse ( "<" & $me & "></b>" ) ; "t[0-9]" ))x"},
         R"($me)"},
        {"XML files",
         {R"($path = $me & "/a.xml")",
          R"(QV_FileWriteText ( $path ; "<a xmlns:quilvane='urn:q'><x>gone</x><quilvane:file name='part' type='txt' "
             & "overwrite='true'>" & $me & "</quilvane:file></a>" ))",
          R"(QV_XMLStripNodes ( $path ; $me & "/b.xml" ; "x" ) & QV_SplitQVFileNodes ( $path ))",
          R"(QV_XSLTApply ( $me & "/b.xml" ; QV_FileReadText ( "text.xsl" ) ; $me & "/b.txt" ))",
          R"(QV_FileReadText ( $me & "/b.txt" ) & QV_FileReadText ( $me & "/part.txt" )
             & QV_StripInvalidUTF16CharactersFromXMLFile ( "wide.xml" ; $me & "/wide.xml" ))"},
         R"($me & $me & 2)"},
        {"JSON",
         {R"($json = "{" & QV_JSON_Encode_Deprecated ( "me" ; $me ; "" ) & ", \"list\": [1.50, {}]}")",
          R"(QV_JSONPath_Deprecated ( $json ; "$.me" ) & QV_JSONPath_Deprecated ( $json ; "$.list" )
             & QV_JSON_ArraySize ( $json ; "list" ) & QV_JSON_Error_Description_Deprecated)"},
         R"($me & "[1.50, {}]2")"},
        {"encodings and digests",
         {R"(QV_Base64_Decode_Deprecated ( QV_Base64_Encode_Deprecated ( $me ) ; "" )
             & QV_Base64_URL_Encode_Deprecated ( "~~~" ) & QV_XOR ( "a" ; 1 ) & QV_MessageDigest ( "abc" ; 1 ; 1 )
             & QV_HMAC_Deprecated ( "abc" ; "key" ; 4 ; 1 ; 0 ))"},
         R"($me & "fn5-60900150983CD24FB0D6963F7D28E17F72844FE062D7E4C3E9F98A4629957CFB7C")"},
        {"ciphers",
         {R"($key = "0011223344556677")",
          R"($sealed = QV_CipherEncrypt ( "bf-cbc" ; "C0FFEE" ; $key ; $key ; True ; "sealed" ))",
          R"(QV_CipherDecrypt ( "bf-cbc" ; $sealed ; $key ; $key ; True ; "" )
             & QV_Decrypt_AES ( $me ; QV_Encrypt_AES ( $me ; "é" ) ))"},
         R"("C0FFEEé")"},
        {"signatures",
         {R"($signature = QV_SignatureGenerateRSA ( $me ; QV_FileReadText ( "private.pem" ) ; "" ; "sha1" ; "" ))",
          R"(QV_SignatureVerifyRSA ( $me ; QV_FileReadText ( "public.pem" ) ; $signature ; "sha1" ))"},
         R"(1)"},
        {"HTTP",
         {R"($echo = $web & "/echo")",
          R"(QV_HTTP_SetProxy ( "" ; "" ; "" ; "" ) & QV_CurlSetOption ( "CURLOPT_REFERER" ; $me ))",
          R"(QV_HTTP_SetCustomHeader ( "X-Note" ; $me ) & QV_HTTP_GET_File ( $echo ; $me & "/got" ; "jo" ; "secret" ))",
          R"($all = QV_HTTP_GET ( $echo ; "" ; "" ; "" ) & QV_HTTP_POST ( $echo ; "a=1" ; "" ; "" ; "" )
             & QV_HTTP_PATCH ( $echo ; "b" ; "" ; "" ) & QV_HTTP_PUTData ( $echo ; "c" ; "" ; "" )
             & QV_HTTP_DELETE ( $echo ; "" ; "" ) & QV_HTTP_PUTFile ( $echo ; $me & "/got" ; "" ; "" ))",
          R"($all & QV_HTTP_ResponseCode & QV_HTTP_ResponseHeaders ( "X-Referer" )
             & QV_RegularExpression ( QV_CurlTrace ; "Referer: t." ) & QV_CurlSetOption)"},
         R"("(GET)(POST a=1)(PATCH b)(PUT c)(DELETE)(PUT (GET " & $me & "))200" & $me & "Referer: " & $me)"},
        {"HTTPS",
         {R"(QV_CurlSetOption ( "CURLOPT_CAINFO" ; "authority.pem" ))",
          R"(QV_HTTP_POST ( $secure_web & "/echo" ; $me ) & QV_CurlSetOption ( "CURLOPT_CAINFO" ))"},
         R"x("(POST " & $me & ")")x"},
        {"FTP",
         {R"($url = $ftp & "/" & $me)",
          R"(QV_FTP_Upload ( $url ; $me ; "jo" ; "open-sesame" ))",
          R"($read = QV_HTTP_GET ( $url ; "" ; "jo" ; "open-sesame" ))",
          R"(QV_FTP_Delete ( $url ; "jo" ; "open-sesame" ))",
          R"($read)"},
         R"($me)"},
        {"mail",
         {R"(QV_SMTPServer ( "127.0.0.1" ; $mail_port ; "" ; "" ) & QV_SMTPSetHeader ( "X-Note" ; $me ))",
          R"(QV_SMTPAddAttachment ( QV_WriteTextFileToContainer_Deprecated ( "a.txt" ; $me ) ; "text/plain" ))",
          R"(QV_SMTPSend ( "Jo <jo@example.org>" ; $me & "@example.org" ; "é" ; "text" ; "cc@example.org" ;
                           "bcc@example.org" ; "reply@example.org" ; "<p>html</p>" ; "a.xsd" ))",
          R"(QV_HTTP_GET ( $web & "/mail?" & $me & "@example.org" ))"},
         R"($me & " a.txt=" & $me & " a.xsd")"},
        {"OAuth",
         {R"($tokens = QV_OAuthRequestAccessToken_Deprecated ( $web & "/token" ; $me ; "secret" ; "key" ; "secret" ))",
          R"($signed = QV_RegularExpression ( QV_HTTP_GET ( $web & "/echo" ) ; "oauth_token=t." ))",
          R"(QV_XeroSetTokens_Deprecated ( $me ; QV_XeroGenerateKeys_Deprecated ( $me ; "u" ; "AU" ; "s" ; "l" ; "d" ;
                                                                                  "jo@example.org" ) ))",
          R"($tokens & $signed & QV_HTTP_GET ( $web & "/echo" ) & QV_XeroSetTokens_Deprecated ( "" ; "" ))"},
         R"x($me & "¶secretoauth_token=" & $me & "(GET)")x"},
        {"the debug report",
         {R"(QV_SMTPServer ( $me ))",
          R"(QV_JSONPath_Deprecated ( QV_DebugInformation ; "$.Curl Information.SMTP Server Information.Server" ))"},
         R"($me)"},
    };
    // clang-format on
    return examples;
}

} // namespace quilvane::test
