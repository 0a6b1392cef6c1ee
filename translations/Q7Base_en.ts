<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Q7Base</name>
    <message>
        <source>系统用户管理</source>
        <translation>System User Management</translation>
    </message>
    <message>
        <source>用户名称</source>
        <translation>User Name</translation>
    </message>
    <message>
        <source>用户描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>New</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>授权</source>
        <translation>Authorize</translation>
    </message>
    <message>
        <source>用户</source>
        <translation>User</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>用户(&amp;U)</source>
        <translation>&amp;User</translation>
    </message>
    <message>
        <source>用户管理</source>
        <translation>User Management</translation>
    </message>
    <message>
        <source>新增用户</source>
        <translation>New User</translation>
    </message>
    <message>
        <source>用户属性</source>
        <translation>User Properties</translation>
    </message>
    <message>
        <source>删除用户</source>
        <translation>Delete User</translation>
    </message>
    <message>
        <source>授权用户</source>
        <translation>Authorize User</translation>
    </message>
    <message>
        <source>新增(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>属性(&amp;P)</source>
        <translation>&amp;Properties</translation>
    </message>
    <message>
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>授权(&amp;A)</source>
        <translation>&amp;Authorize</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>用户属性 -</source>
        <translation>User Properties -</translation>
    </message>
    <message>
        <source>授权用户 -</source>
        <translation>Authorize User -</translation>
    </message>
    <message>
        <source>当前用户不可删除。</source>
        <translation>The current user cannot be deleted.</translation>
    </message>
    <message>
        <source>确定删除用户</source>
        <translation>Are you sure you want to delete the user</translation>
    </message>
    <message>
        <source>及其授权信息吗？</source>
        <translation>and all of the user's permissions?</translation>
    </message>
    <message>
        <source>诺凡提示</source>
        <translation>Norvane Notice</translation>
    </message>
    <message>
        <source>用户信息</source>
        <translation>User Information</translation>
    </message>
    <message>
        <source>用户名称：</source>
        <translation>User Name:</translation>
    </message>
    <message>
        <source>禁用</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>描述：</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>账套授权</source>
        <translation>Account Set Authorization</translation>
    </message>
    <message>
        <source>登录方式</source>
        <translation>Login Method</translation>
    </message>
    <message>
        <source>传统认证方式</source>
        <translation>Password Authentication</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>动态密码锁认证方式</source>
        <translation>Dynamic Password Token Authentication</translation>
    </message>
    <message>
        <source>智能钥匙认证方式</source>
        <translation>Smart Key Authentication</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>退出(&amp;E)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>用户名称不可为空。</source>
        <translation>The user name cannot be empty.</translation>
    </message>
    <message>
        <source>用户名称已使用，请重新输入。</source>
        <translation>This user name is already in use. Please enter another one.</translation>
    </message>
    <message>
        <source>新增用户失败:</source>
        <translation>Failed to add the user: </translation>
    </message>
    <message>
        <source>更新用户信息失败:</source>
        <translation>Failed to update the user: </translation>
    </message>
    <message>
        <source>系统对象：</source>
        <translation>System Object:</translation>
    </message>
    <message>
        <source>授权(&amp;W)</source>
        <translation>&amp;Authorize</translation>
    </message>
    <message>
        <source>全选(&amp;S)</source>
        <translation>&amp;Select All</translation>
    </message>
    <message>
        <source>全清(&amp;C)</source>
        <translation>&amp;Clear All</translation>
    </message>
    <message>
        <source>权限已更改，是否保存？</source>
        <translation>The permissions have changed. Do you want to save them?</translation>
    </message>
    <message>
        <source>系统管理员</source>
        <translation>System Administrator</translation>
    </message>
    <message>
        <source>更新统一认证账套列表</source>
        <translation>Update the Unified Authentication Account Set List</translation>
    </message>
    <message>
        <source>结转到新账套</source>
        <translation>Carry Forward to a New Account Set</translation>
    </message>
    <message>
        <source>启用农垦管理系统</source>
        <translation>Enable the State Farm Management System</translation>
    </message>
    <message>
        <source>系统管理</source>
        <translation>System Administration</translation>
    </message>
    <message>
        <source>基础资料</source>
        <translation>Basic Data</translation>
    </message>
    <message>
        <source>总账</source>
        <translation>General Ledger</translation>
    </message>
    <message>
        <source>报表</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>出纳管理</source>
        <translation>Cash Management</translation>
    </message>
    <message>
        <source>账套管理</source>
        <translation>Account Set Management</translation>
    </message>
    <message>
        <source>新建账套</source>
        <translation>New Account Set</translation>
    </message>
    <message>
        <source>用户维护</source>
        <translation>Maintain Users</translation>
    </message>
    <message>
        <source>用户授权</source>
        <translation>Authorize Users</translation>
    </message>
    <message>
        <source>数据备份与恢复</source>
        <translation>Data Backup and Restore</translation>
    </message>
    <message>
        <source>系统参数设置</source>
        <translation>System Settings</translation>
    </message>
    <message>
        <source>会计科目</source>
        <translation>Chart of Accounts</translation>
    </message>
    <message>
        <source>币别</source>
        <translation>Currencies</translation>
    </message>
    <message>
        <source>凭证字</source>
        <translation>Voucher Types</translation>
    </message>
    <message>
        <source>核算项目</source>
        <translation>Auxiliary Accounting Items</translation>
    </message>
    <message>
        <source>客户</source>
        <translation>Customers</translation>
    </message>
    <message>
        <source>供应商</source>
        <translation>Suppliers</translation>
    </message>
    <message>
        <source>部门</source>
        <translation>Departments</translation>
    </message>
    <message>
        <source>职员</source>
        <translation>Employees</translation>
    </message>
    <message>
        <source>凭证处理</source>
        <translation>Voucher Processing</translation>
    </message>
    <message>
        <source>凭证录入</source>
        <translation>Voucher Entry</translation>
    </message>
    <message>
        <source>凭证审核</source>
        <translation>Voucher Review</translation>
    </message>
    <message>
        <source>凭证过账</source>
        <translation>Voucher Posting</translation>
    </message>
    <message>
        <source>账簿查询</source>
        <translation>Ledger Inquiry</translation>
    </message>
    <message>
        <source>期末结账</source>
        <translation>Period-End Closing</translation>
    </message>
    <message>
        <source>报表查询</source>
        <translation>Report Inquiry</translation>
    </message>
    <message>
        <source>报表编制</source>
        <translation>Report Preparation</translation>
    </message>
    <message>
        <source>合并报表</source>
        <translation>Consolidated Reports</translation>
    </message>
    <message>
        <source>报表打印</source>
        <translation>Report Printing</translation>
    </message>
    <message>
        <source>现金流量表</source>
        <translation>Cash Flow Statement</translation>
    </message>
    <message>
        <source>现金流量表项目指定</source>
        <translation>Cash Flow Item Assignment</translation>
    </message>
    <message>
        <source>预算管理</source>
        <translation>Budget Management</translation>
    </message>
    <message>
        <source>财务分析</source>
        <translation>Financial Analysis</translation>
    </message>
    <message>
        <source>指标分析</source>
        <translation>Indicator Analysis</translation>
    </message>
    <message>
        <source>现金日记账</source>
        <translation>Cash Journal</translation>
    </message>
    <message>
        <source>银行存款日记账</source>
        <translation>Bank Deposit Journal</translation>
    </message>
    <message>
        <source>银行对账</source>
        <translation>Bank Reconciliation</translation>
    </message>
    <message>
        <source>支票管理</source>
        <translation>Cheque Management</translation>
    </message>
    <message>
        <source>%1 最多接受 %2 个参数，而不是 %3 个</source>
        <translation>%1 takes at most %2 arguments, not %3</translation>
    </message>
    <message>
        <source>%2 的 %1</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>'%1'（该对象不能按名称调用）</source>
        <translation>'%1' (the object cannot be called by name)</translation>
    </message>
    <message>
        <source>ShowUserList 要打开窗口，宿主须先创建 QApplication</source>
        <translation>ShowUserList opens a window: the host must create a QApplication first</translation>
    </message>
    <message>
        <source>oUserInfo 必须是 NamedValues 对象</source>
        <translation>oUserInfo must be a NamedValues object</translation>
    </message>
    <message>
        <source>下标越界</source>
        <translation>Subscript out of range</translation>
    </message>
    <message>
        <source>参数不可选</source>
        <translation>Argument not optional</translation>
    </message>
    <message>
        <source>对象不支持该属性或方法</source>
        <translation>Object doesn't support this property or method</translation>
    </message>
    <message>
        <source>对象变量或 With 块变量未设置</source>
        <translation>Object variable or With block variable not set</translation>
    </message>
    <message>
        <source>应用程序定义或对象定义错误</source>
        <translation>Application-defined or object-defined error</translation>
    </message>
    <message>
        <source>改为传统认证方式时必须输入密码。</source>
        <translation>A password must be entered to switch to password authentication.</translation>
    </message>
    <message>
        <source>无当前记录</source>
        <translation>No current record</translation>
    </message>
    <message>
        <source>无效使用 Null</source>
        <translation>Invalid use of Null</translation>
    </message>
    <message>
        <source>无效的过程调用或参数</source>
        <translation>Invalid procedure call or argument</translation>
    </message>
    <message>
        <source>没有字段</source>
        <translation>No field</translation>
    </message>
    <message>
        <source>溢出</source>
        <translation>Overflow</translation>
    </message>
    <message>
        <source>类型不匹配</source>
        <translation>Type mismatch</translation>
    </message>
    <message>
        <source>类工厂未返回对象</source>
        <translation>the factory answered no object</translation>
    </message>
    <message>
        <source>索引越界</source>
        <translation>Index out of bounds</translation>
    </message>
    <message>
        <source>该类未注册</source>
        <translation>the class is not registered</translation>
    </message>
    <message>
        <source>部件不能创建对象</source>
        <translation>Cannot create object</translation>
    </message>
    <message>
        <source>错误的参数个数或无效的属性赋值</source>
        <translation>Wrong number of arguments or invalid property assignment</translation>
    </message>
    <message>
        <source>无效的属性值</source>
        <translation>Invalid property value</translation>
    </message>
    <message>
        <source>无效的属性数组索引</source>
        <translation>Invalid property array index</translation>
    </message>
    <message>
        <source>元素未找到</source>
        <translation>Element not found</translation>
    </message>
    <message>
        <source>该部件未安装</source>
        <translation>the component is not installed</translation>
    </message>
    <message>
        <source>内置的系统管理员不可禁用。</source>
        <translation>The built-in system administrator cannot be disabled.</translation>
    </message>
    <message>
        <source>用户名称与已有用户的名称过于相似，请另选名称</source>
        <translation>The user name looks too much like an existing user's name. Please choose another one</translation>
    </message>
    <message>
        <source>用户名称含有控制字符、格式字符或未分配的字符，请重新输入。</source>
        <translation>The user name holds a control, format or unassigned character. Please enter it again.</translation>
    </message>
    <message>
        <source>用户名称太长，请重新输入。</source>
        <translation>The user name is too long. Please enter it again.</translation>
    </message>
    <message>
        <source>用户存储中有两个用户的名称按新的比较规则相同或相似，存储未更改</source>
        <translation>Two users' names are the same or look alike under the new comparison rule; the user store was left unchanged</translation>
    </message>
    <message>
        <source>读取该用户后，其他管理员修改了该用户，本次修改未保存。请重新执行命令。</source>
        <translation>Another administrator changed this user after it was read, so your changes were not saved. Run the command again.</translation>
    </message>
    <message>
        <source>用户服务没有收到保存所需的全部字段，未保存。</source>
        <translation>The user service did not receive every field it needs to save; nothing was saved.</translation>
    </message>
    <message>
        <source>有一个值超出了用户服务允许的范围，未保存。</source>
        <translation>A value is outside the range the user service allows; nothing was saved.</translation>
    </message>
    <message>
        <source>用户服务拒绝保存，本程序不认识其回答</source>
        <translation>The user service refused to save with an answer this program does not know</translation>
    </message>
    <message>
        <source>该文件不是用户存储，属于其他程序，未作任何更改</source>
        <translation>The file is not a user store: it belongs to another program and was left unchanged</translation>
    </message>
    <message>
        <source>只读位置上的用户存储无法复制读取</source>
        <translation>The user store on a read-only medium could not be copied for reading</translation>
    </message>
    <message>
        <source>只读位置上的用户存储正被其他程序修改，请稍后再试</source>
        <translation>The user store on a read-only medium is being changed by another program. Try again later</translation>
    </message>
    <message>
        <source>只读位置上的用户存储缺少 -shm 文件，无法可靠读取</source>
        <translation>The user store on a read-only medium has changes in its -wal file but no -shm file, so it cannot be read reliably</translation>
    </message>
    <message>
        <source>打开此窗口后，其他管理员修改了该用户，本次修改未保存。请退出后重新打开。</source>
        <translation>Another administrator changed this user after this window was opened, so your changes were not saved. Close the window and open it again.</translation>
    </message>
    <message>
        <source>打开此窗口后，其他管理员修改了该授权，本次修改未保存。现在显示的是当前的授权。</source>
        <translation>Another administrator changed this user's permissions after this window was opened, so your changes were not saved. The current permissions are shown now.</translation>
    </message>
    <message>
        <source>用户列表</source>
        <translation>User List</translation>
    </message>
    <message>
        <source>菜单栏</source>
        <translation>Menu Bar</translation>
    </message>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>权限</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>勾选的条目即授予该用户的权限</source>
        <translation>The checked entries are the permissions the user is given</translation>
    </message>
    <message>
        <source>更多工具</source>
        <translation>More Tools</translation>
    </message>
    <message>
        <source>操作员不是现有的用户</source>
        <translation>The operator is not an existing user</translation>
    </message>
    <message>
        <source>操作员已被停用</source>
        <translation>The operator is disabled</translation>
    </message>
    <message>
        <source>只有系统管理员本人可以更改系统管理员</source>
        <translation>Only the system administrator can change the system administrator</translation>
    </message>
    <message>
        <source>操作员没有该用户拥有的全部用户权限，不能更改或删除该用户</source>
        <translation>The operator does not hold every permission over users that this user holds, so cannot change or delete the user</translation>
    </message>
    <message>
        <source>该用户已不存在（可能已被其他管理员删除），权限未保存</source>
        <translation>The user no longer exists (another administrator may have deleted it); the permissions were not saved</translation>
    </message>
    <message>
        <source>系统管理员不可删除</source>
        <translation>The system administrator cannot be deleted</translation>
    </message>
    <message>
        <source>用户服务没有答复操作员的权限</source>
        <translation>The user service did not answer what the operator may do</translation>
    </message>
    <message>
        <source>用户存储必须是普通文件，不能是设备、目录或管道</source>
        <translation>The user store must be a regular file, not a device, a folder or a pipe</translation>
    </message>
    <message>
        <source>与数据库服务器的连接在提交更改时中断，无法确定更改是否已保存，请刷新后核对</source>
        <translation>The connection to the database server broke while the change was being committed, so it cannot be known whether the change was saved. Refresh and check</translation>
    </message>
    <message>
        <source>数据库服务器的连接已全部占用，请稍后再试；多台工作站共用存储时，请在服务器前使用连接池（如 PgBouncer）</source>
        <translation>The database server has no free connection. Try again later; where many workstations share the store, put a connection pooler (such as PgBouncer) in front of the server</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>无法打开用户存储，文件或其所在的文件夹不存在或无权访问</source>
        <translation>The user store cannot be opened because the file or its folder is missing or not accessible</translation>
    </message>
    <message>
        <source>无法连接用户存储，数据库服务器未运行或拒绝连接，或者数据库或其用户不存在</source>
        <translation>The user store cannot be reached because the database server is not running or refused the connection, or the database or its user does not exist</translation>
    </message>
    <message>
        <source>用户存储被其他连接锁定，超过了等待时间，请稍后再试</source>
        <translation>The user store stayed locked by another connection for longer than the wait time. Try again later</translation>
    </message>
    <message>
        <source>用户存储是只读的，更改无法保存</source>
        <translation>The user store is read-only, so the change cannot be saved</translation>
    </message>
    <message>
        <source>用户存储已满，磁盘或存储中没有空间保存更改</source>
        <translation>The user store is full: there is no room on the disk or in the store for the change</translation>
    </message>
    <message>
        <source>用户存储已损坏，或者该文件不是用户存储</source>
        <translation>The user store is damaged, or the file is not a user store</translation>
    </message>
    <message>
        <source>用户存储已损坏</source>
        <translation>The user store is damaged</translation>
    </message>
    <message>
        <source>用户存储拒绝了违反其规则的更改</source>
        <translation>The user store refused a change that breaks its rules</translation>
    </message>
    <message>
        <source>用户存储读写失败（输入/输出错误）</source>
        <translation>The user store could not be read or written (input/output error)</translation>
    </message>
    <message>
        <source>与用户存储服务器的连接已中断，本次操作未完成，中断的更改未保存，下次操作将重新连接</source>
        <translation>The connection to the user store's server was lost. This operation was not completed and a change it cut off was not saved; the next operation connects again</translation>
    </message>
    <message>
        <source>用户存储无法存放给定的值</source>
        <translation>The user store cannot hold a value it was given</translation>
    </message>
    <message>
        <source>用户存储报告了错误</source>
        <translation>The user store reported an error</translation>
    </message>
    <message>
        <source>用户存储由本程序的较新版本写入，本程序无法使用，存储未更改</source>
        <translation>The user store was written by a newer version of this program, which this version cannot use; the store was left unchanged</translation>
    </message>
    <message>
        <source>用户存储的结构版本较旧，请先升级用户存储（UpdateDB）</source>
        <translation>The user store has an older layout. Bring it up to date first (UpdateDB)</translation>
    </message>
    <message>
        <source>字段的值无法存储</source>
        <translation>The field's value cannot be stored</translation>
    </message>
    <message>
        <source>文本含有字符 U+0000 或不成对的代理项，不是有效的 UTF-16 文本</source>
        <translation>The text holds the character U+0000 or a lone surrogate, so it is not valid UTF-16 text</translation>
    </message>
    <message>
        <source>字段必须是单引号括起的文本，其中的单引号须写两次（例如 'O''Brien'）</source>
        <translation>The field must be a text in single quotes, with every quote inside doubled (for example 'O''Brien')</translation>
    </message>
    <message>
        <source>缺少必需的字段</source>
        <translation>A required field is missing</translation>
    </message>
    <message>
        <source>字段的值只能是 0 或 1</source>
        <translation>The field's value must be 0 or 1</translation>
    </message>
    <message>
        <source>没有该编号的系统对象，权限未保存</source>
        <translation>No system object has this id; the permissions were not saved</translation>
    </message>
    <message>
        <source>密码库无法初始化</source>
        <translation>The password library could not be initialized</translation>
    </message>
    <message>
        <source>内存不足，无法处理密码</source>
        <translation>There is not enough memory to process the password</translation>
    </message>
    <message>
        <source>语句没有该参数</source>
        <translation>The statement has no such parameter</translation>
    </message>
    <message>
        <source>文本含有字符 U+0000，数据库服务器无法存放</source>
        <translation>The text holds the character U+0000, which the database server cannot store</translation>
    </message>
    <message>
        <source>数据库不是 UTF8 编码，用户存储需要 UTF8 数据库</source>
        <translation>The database is not in the UTF8 encoding; the user store needs a UTF8 database</translation>
    </message>
    <message>
        <source>事务已失败并已回滚，更改未保存</source>
        <translation>The transaction had failed and was rolled back; the change was not saved</translation>
    </message>
    <message>
        <source>文件已存在，备份从不覆盖已有文件</source>
        <translation>The file exists; a backup never replaces a file</translation>
    </message>
    <message>
        <source>无法写入备份</source>
        <translation>The backup cannot be written</translation>
    </message>
    <message>
        <source>备份未通过 SQLite 的完整性检查，未保留任何文件</source>
        <translation>The backup did not pass SQLite's integrity check; nothing was kept</translation>
    </message>
    <message>
        <source>备份无法放到目标位置</source>
        <translation>The backup could not be put in place</translation>
    </message>
    <message>
        <source>目标存储不是空的，存储只能复制到空存储中，未复制任何内容</source>
        <translation>The target store is not empty; a store is copied only into an empty one. Nothing was copied</translation>
    </message>
    <message>
        <source>源存储的结构版本与本程序不同，请先升级源存储（update-db），未复制任何内容</source>
        <translation>The source store's layout differs from this program's; run update-db on it first. Nothing was copied</translation>
    </message>
    <message>
        <source>表的副本与源表不一致，目标中未保留任何内容</source>
        <translation>The copy of a table does not match its source; nothing was kept in the target</translation>
    </message>
    <message>
        <source>操作未能完成，程序内部出错。请重试；如果问题仍然存在，请将下面的详细信息告知系统管理员。</source>
        <translation>The operation could not be completed because of an error inside the program. Try again; if the problem persists, give your system administrator the details below.</translation>
    </message>
    <message>
        <source>目标文件已存在，且不是本用户私有的空文件，存储只能复制到新文件中，未复制任何内容</source>
        <translation>The target file already exists and is not an empty file of this user's that nobody else may open; a store is copied only into a new file. Nothing was copied</translation>
    </message>
    <message>
        <source>目标必须是文件</source>
        <translation>The target must be a file</translation>
    </message>
    <message>
        <source>无法创建目标文件</source>
        <translation>The target file cannot be created</translation>
    </message>
    <message>
        <source>空的用户存储文件属于其他用户，不能在其中建立存储</source>
        <translation>The empty store file belongs to another user; no store is made in it</translation>
    </message>
    <message>
        <source>密码为空：知道用户名称的任何人都可以以该用户身份登录。仍要保存吗？</source>
        <translation>The password is empty: anyone who knows the user name can log in as this user. Save anyway?</translation>
    </message>
    <message>
        <source>该用户已不存在，可能已被其他管理员删除。</source>
        <translation>This user no longer exists; another administrator may have deleted it.</translation>
    </message>
    <message>
        <source>请确认用户存储的位置正确且可以访问，然后重新打开本窗口；如果问题仍然存在，请将详细信息告知系统管理员。</source>
        <translation>Check that the user store's location is right and can be reached, then open this window again. If the problem remains, give the details to your system administrator.</translation>
    </message>
    <message>
        <source>详细信息</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>本版本不提供账套授权。</source>
        <translation>Account set authorization is not available in this version.</translation>
    </message>
    <message>
        <source>未安装动态密码锁部件，不能选择此认证方式。</source>
        <translation>The dynamic password token component is not installed, so this method cannot be chosen.</translation>
    </message>
    <message>
        <source>未安装智能钥匙部件，不能选择此认证方式。</source>
        <translation>The smart key component is not installed, so this method cannot be chosen.</translation>
    </message>
    <message>
        <source>操作员没有“用户维护”权限</source>
        <translation>The operator lacks the Maintain Users permission</translation>
    </message>
    <message>
        <source>操作员没有“用户授权”权限</source>
        <translation>The operator lacks the Authorize Users permission</translation>
    </message>
    <message>
        <source>“系统管理”对象的位 128</source>
        <translation>bit 128 of the System Administration object</translation>
    </message>
    <message>
        <source>“系统管理”对象的位 256</source>
        <translation>bit 256 of the System Administration object</translation>
    </message>
    <message>
        <source>该用户已禁用，不能登录。</source>
        <translation>This user is disabled and cannot log in.</translation>
    </message>
    <message>
        <source>该用户因多次登录失败已被锁定，将于 %1 自动解锁；为其设置新密码，或在命令行执行 set-user --unlock，可立即解锁。</source>
        <translation>This user is locked after repeated failed logins until %1. A new password, or set-user --unlock on the command line, ends the lock at once.</translation>
    </message>
    <message>
        <source>未登录到用户管理服务器，或者会话已结束，请重新登录</source>
        <translation>Not logged in to the user management server, or the session has ended. Log in again</translation>
    </message>
    <message>
        <source>无法连接用户管理服务器，或者服务器没有及时回答，请稍后再试</source>
        <translation>The user management server cannot be reached or did not answer in time. Try again later</translation>
    </message>
    <message>
        <source>用户管理服务器拒绝了请求</source>
        <translation>The user management server refused the request</translation>
    </message>
    <message>
        <source>无法使用用户管理服务器的设置</source>
        <translation>The settings for the user management server cannot be used</translation>
    </message>
    <message>
        <source>用户名称或密码错误，未登录</source>
        <translation>The user name or the password is wrong; not logged in</translation>
    </message>
    <message>
        <source>该用户使用动态密码锁或智能钥匙登录，目前不能以此方式登录用户管理服务器</source>
        <translation>This user logs in with a dynamic password token or a smart key, which cannot be used to log in to the user management server yet</translation>
    </message>
    <message>
        <source>登录到用户管理服务器</source>
        <translation>Log In to the User Management Server</translation>
    </message>
    <message>
        <source>服务器：</source>
        <translation>Server: </translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已登录到 %1 的 %2</source>
        <translation>%2, logged in to %1</translation>
    </message>
    <message>
        <source>内置用户不可删除。</source>
        <translation>A built-in user cannot be deleted.</translation>
    </message>
    <message>
        <source>内置用户的权限不可更改。</source>
        <translation>A built-in user's permissions cannot be changed.</translation>
    </message>
    <message>
        <source>用户管理服务器没有回答，无法确定更改是否已保存，请刷新后核对</source>
        <translation>The user management server did not answer, so it cannot be known whether the change was saved. Refresh and check</translation>
    </message>
    <message>
        <source>该用户管理服务器不做备份，请在存储所在的计算机上备份。</source>
        <translation>This user management server makes no backups. Back up where the store is.</translation>
    </message>
    <message>
        <source>该存储是 PostgreSQL 数据库，请用数据库服务器自己的工具备份。</source>
        <translation>The store is a PostgreSQL database. Back it up with the database server's own tools.</translation>
    </message>
    <message>
        <source>备份只能以一个文件名命名，不能含有文件夹</source>
        <translation>A backup is named by a file name alone, without a folder</translation>
    </message>
</context>
</TS>
