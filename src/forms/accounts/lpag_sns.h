#pragma once
// lpag_sns — a twin of the federation-dues paid/unpaid list (forms/accounts/lpag_snf.h).
#include "forms/accounts/lpag_snf.h"
