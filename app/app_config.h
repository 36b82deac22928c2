// The app's settings: one JSON file (--config) over built-in defaults. Keys
// built into the app are defaults of settings here, never constants in code.
#pragma once

#include <filesystem>
#include <string>

struct AppConfig {
    // Web server bases: the production one, and the one "Dev" work mode selects.
    // Both empty: the app runs the stand-in web server in-process and points
    // both at it.
    std::string serverBaseProd = "";
    std::string serverBaseDev = "";
    // Database of the in-process stand-in: a file, or ":memory:" when empty.
    std::string embeddedDb = "";
    // Named demo opponents the in-process stand-in adds to a new database;
    // -1: the front end's default (0 headless, 12 with the desktop window).
    int demoPlayers = -1;
    std::string workMode = "Prod";
    // Shared request key mixed into every request hash (9 ASCII characters).
    std::string requestKey = "vN7hq2Ks9";
    std::string makerUrl = "https://www.example.com/hoop";
    std::string shopUrl = "https://www.example.com/hoop/shop";
    std::string storeUrl = "https://www.example.com/hoop/store";       // the Android store page
    std::string appStoreUrl = "https://www.example.com/hoop/appstore"; // the iOS store page
    // One-time-password service: its base (under which "v1.7/auth_smart.php"
    // lives; empty: the app runs the stand-in in-process and points it
    // there), the "AppID", the "SecretKey" and the prefix of the hashed
    // password, as agreed with the service (defaults: the stand-in's).
    std::string otpBase = "";
    std::string otpAppId = "7-5186-0342-8817-465";
    std::string otpSecretKey = "Lq7HmV2cTe9NwB4s";
    std::string otpHashPrefix = "Rk4MvcHn8WyE";
    // Push-notification and social settings.
    // The push service's root; empty: the app runs the stand-in in-process.
    std::string pushBase = "";
    std::string pushAppId = "5e1f0b7a-3c2d-4e8f-9a61-2b7c4d9e0f13";
    // The key the in-process web server sends player messages to an outside
    // push service (`pushBase`) with; the in-process stand-in's is drawn for each run.
    std::string pushRestKey = "";
    std::string socialTwitterKey = "";
    std::string socialFacebookAppId = "";
    // The app's credentials with the Twitter client (with socialTwitterKey).
    std::string socialTwitterSecret = "";
    // The social platform's root (sign-in, user record, friend ids); empty:
    // the app runs the social stand-in in-process and points it there.
    std::string socialBase = "";
    // Public profile-picture addresses of the social accounts (a row's
    // Facebook id + "/picture?type=square", Twitter name +
    // "/profile_image?size=normal" follow them), so a stand-in can serve
    // them; empty: the social platform's root (socialBase).
    std::string facebookPictureBase = "";
    std::string twitterPictureBase = "";
    // Room service.
    std::string roomsHost = "127.0.0.1";
    int roomsPort = 8782;
    bool aiAllow = false;
    std::string version = "1.3.7";
    // Hoop backend: "sim" (in-process simulated hoop) or "socket:PATH".
    std::string hoop = "sim";
    // Overrides the device's IPv4 address ("0.0.0.0" simulates flight mode).
    std::string deviceIp = "";

    // Set at start-up from the command line, not read from the file: the
    // folder of the save file, the key file and the log.
    std::filesystem::path dataDir;
    // The desktop photo picker's folder (--pictures); empty: the user's Pictures folder.
    std::filesystem::path picturesDir;
};

// Reads a config file over the defaults. Unknown keys are ignored; a key of
// the wrong type or an unreadable file is reported in `error` and the
// defaults stay for what could not be read.
bool loadAppConfig(const std::filesystem::path& file, AppConfig& config, std::string* error);
