#include "fit_setup/list_func.h"

ListFunc::ListFunc() : forms::Form("ListFunc") {}

void ListFunc::Form_Load() {}
