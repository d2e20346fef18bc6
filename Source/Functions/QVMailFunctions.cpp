/*
 * Sends mail in up to three steps that share state: QV_SMTPServer stores the server settings,
 * QV_SMTPAddAttachment collects attachments, and QV_SMTPSend builds the message and sends it. The
 * server settings stay in place for later sends, whereas the attachments are used up by one
 * attempt.
 */
#include "Functions/QVMailFunctions.h"

#include "Bridge/QVParameters.h"
#include "Core/QVError.h"
#include "Network/QVSMTP.h"

namespace quilvane {

namespace {

short Send(const fmx::DataVect& parameters)
{
    // Made first: its end leaves the thread's transfer state alike after every send, one refused before it is sent too.
    QVSMTP transfer(g_smtp_host);
    const auto text = [&](unsigned index) { return ParameterAsUTF8String(parameters, index); };
    QVSMTPEmailMessage message(text(0), text(1), text(2), text(3));
    message.set_cc_addresses(text(4));
    message.set_bcc_addresses(text(5));
    message.set_reply_to(text(6));
    message.set_html_alternative(text(7));

    const auto paths = ParameterAsStringValueList(parameters, 8, true, true);
    // Paths given with the send join the attachments collected earlier in the same shared list.
    // The list is therefore handed to the message only after this loop.
    for (const auto& path : paths.values)
        g_smtp_attachments.add(path, kDefaultAttachmentType);
    message.set_attachments(g_smtp_attachments.list());

    return transfer.send(message);
}

} // namespace

fmx::errcode QV_SMTPServer(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data&)
{
    return Guarded([&] {
        // Replaces the settings as a whole, so no port, user name or password from an earlier
        // server lingers.
        g_smtp_host = {.host = ParameterAsUTF8String(parameters, 0),
                       .port = ParameterAsUTF8String(parameters, 1),
                       .username = ParameterAsUTF8String(parameters, 2),
                       .password = ParameterAsUTF8String(parameters, 3)};
    });
}

fmx::errcode QV_SMTPAddAttachment(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data&)
{
    return Guarded([&] {
        const auto content_type = ParameterAsUTF8String(parameters, 1, kDefaultAttachmentType);
        // A call without parameters empties the list instead of adding to it.
        if (parameters.Size() == 0) {
            g_smtp_attachments.clear();
        } else if (BinaryDataAvailable(parameters, 0)) {
            const auto bytes = ParameterAsVectorChar(parameters, 0);
            // Keeps content that could not be read from being attached as if it were complete.
            StopIfErrorRecorded();
            g_smtp_attachments.add(ParameterFileName(parameters, 0), bytes, content_type);
        } else {
            // Anything that is not binary data is taken as the path of a file.
            g_smtp_attachments.add(ParameterAsPath(parameters, 0), content_type);
        }
    });
}

fmx::errcode QV_SMTPSend(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data&)
{
    return Guarded([&] {
        // Attempt turns a failure into a code, so the next line also runs when building or sending
        // the message failed. Otherwise the attachments would turn up in the next mail.
        const auto error = Attempt([&] { return Send(parameters); });
        g_smtp_attachments.clear();
        return error;
    });
}

} // namespace quilvane
