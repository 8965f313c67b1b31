/*
 * Gives the text that views show; a 401 with no message gets the shared expired-login text.
 */
#include "uploader/core/api_error.h"

#include "uploader/core/text/contract_text.h"

QString APIError::errorDescription() const
{
    if (status == 401 && message.isEmpty())
        return ContractText::text(tavo::contract::kLoginExpired);
    return message;
}
