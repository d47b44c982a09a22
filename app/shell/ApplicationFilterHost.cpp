/*
 * Answers the parameter code's questions about the running program. Names and the user folder are
 * asked of BaseGraphicsApplication on every call, so a changed folder preference shows at the next
 * one, while the language stays as the constructor read it. The image sets are collected anew from
 * the media library each time.
 */
#include "app/shell/ApplicationFilterHost.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "library/media/DBManager.h"
#include "library/media/MediaItem.h"
#include "params/MediaParams.h"

ApplicationFilterHost::ApplicationFilterHost()
    : m_uiLanguage(BaseGraphicsApplication::uiLanguage())
{
}

QString ApplicationFilterHost::applicationName() const
{
    return BaseGraphicsApplication::applicationName();
}

QString ApplicationFilterHost::organizationName() const
{
    return BaseGraphicsApplication::organizationName();
}

QString ApplicationFilterHost::productName(int) const
{
    return BaseGraphicsApplication::productName();
}

QString ApplicationFilterHost::uiLanguage() const
{
    return m_uiLanguage;
}

QString ApplicationFilterHost::userFolder() const
{
    return BaseGraphicsApplication::userFolder();
}

MediaParamsPtr ApplicationFilterHost::mainWindowParams() const
{
    // Calling an empty std::function throws, so until a source is set the answer is a null
    // pointer.
    return m_mainWindowParams ? m_mainWindowParams() : MediaParamsPtr();
}

QList<MediaParams> ApplicationFilterHost::imageItemParams() const
{
    QList<MediaParams> sets;
    const MediaListPtr items = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
    if (!items)
        return sets;
    for (const MediaItemPtr& item : *items)
        sets.append(item->GetParams());
    return sets;
}
