/*
 * Returns the shown text; a 401 with no message gets a fixed expired-login text.
 */
#include "uploader/core/apierror.h"

QString APIError::errorDescription() const
{
    if (status == 401 && message.isEmpty())
        return QStringLiteral("登录已过期，请重新登录");
    return message;
}
