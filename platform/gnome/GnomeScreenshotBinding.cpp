#include "platform/gnome/GnomeScreenshotBinding.h"

#include <gio/gio.h>

#include <utility>

namespace grablet {

namespace {

constexpr char kSchema[] = "org.gnome.shell.keybindings";
constexpr char kKey[] = "show-screenshot-ui";
constexpr char kChangedSignal[] = "changed::show-screenshot-ui";

// The schema as installed, if it has the key with the type the shell gives it.
bool SchemaHasKey() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (schema == nullptr) return false;
    bool fits = false;
    if (g_settings_schema_has_key(schema, kKey) != FALSE) {
        GSettingsSchemaKey* key = g_settings_schema_get_key(schema, kKey);
        fits = g_variant_type_equal(g_settings_schema_key_get_value_type(key),
                                    G_VARIANT_TYPE_STRING_ARRAY) != FALSE;
        g_settings_schema_key_unref(key);
    }
    g_settings_schema_unref(schema);
    return fits;
}

}  // namespace

struct GnomeScreenshotBinding::Watch {
    GSettings* settings = nullptr;
    gulong handler = 0;
    Changed changed;

    [[nodiscard]] std::vector<std::string> read() const {
        std::vector<std::string> accelerators;
        gchar** values = g_settings_get_strv(settings, kKey);
        for (gchar** value = values; value != nullptr && *value != nullptr; ++value) {
            accelerators.emplace_back(*value);
        }
        g_strfreev(values);
        return accelerators;
    }

    static void OnChanged(GSettings* /*settings*/, const gchar* /*key*/, gpointer data) {
        auto* watch = static_cast<Watch*>(data);
        if (watch->changed) watch->changed(watch->read());
    }
};

GnomeScreenshotBinding::GnomeScreenshotBinding(Changed changed) {
    if (!SchemaHasKey()) return;
    watch_ = std::make_unique<Watch>();
    watch_->changed = std::move(changed);
    watch_->settings = g_settings_new(kSchema);
    watch_->handler = g_signal_connect(watch_->settings, kChangedSignal,
                                       G_CALLBACK(&Watch::OnChanged), watch_.get());
    // GSettings emits changed only for keys read since it was made.
    static_cast<void>(watch_->read());
}

GnomeScreenshotBinding::~GnomeScreenshotBinding() {
    if (!watch_) return;
    g_signal_handler_disconnect(watch_->settings, watch_->handler);
    g_object_unref(watch_->settings);
}

bool GnomeScreenshotBinding::available() const { return watch_ != nullptr; }

std::vector<std::string> GnomeScreenshotBinding::accelerators() const {
    return watch_ ? watch_->read() : std::vector<std::string>();
}

}  // namespace grablet
