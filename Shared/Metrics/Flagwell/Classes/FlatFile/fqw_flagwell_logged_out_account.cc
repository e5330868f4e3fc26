#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flagwell_logged_out_account.h"

const char VANTRx_FQWFlagwellLoggedOutUserID[] = "";
